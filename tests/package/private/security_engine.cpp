// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The engine interface is the data layer's private header; the security layer
// reaches it only because it links gatehold_data_private, which its
// dependents do not inherit.
#include "Engine.h"
