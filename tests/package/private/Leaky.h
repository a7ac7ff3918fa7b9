// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// An installed header as it must not be, for the check to refuse.

#include "DataSet_p.h"
#include "Engine.h"
