// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// The kinds of users table that a parameterised test runs over, named for
// the test's name.

#include <gtest/gtest.h>

#include <string>

namespace gatehold::testing {

enum class Kind { File, SharedLogin, ServerSecured };

inline std::string KindName(const ::testing::TestParamInfo<Kind> &info)
{
    switch (info.param) {
    case Kind::File: return "File";
    case Kind::SharedLogin: return "SharedLogin";
    case Kind::ServerSecured: return "ServerSecured";
    }
    return "";
}

} // namespace gatehold::testing
