// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// A program on the libraries sees their installed headers only, not the
// private API that the widgets library takes from the core one.
#include "PasswordCheckAhead_p.h"
