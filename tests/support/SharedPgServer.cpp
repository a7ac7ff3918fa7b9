// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "SharedPgServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace gatehold::testing {

namespace {

std::unique_ptr<PgServer> server;
std::string failure;
bool tried = false;

class StopServer : public ::testing::Environment {
public:
    void TearDown() override
    {
        server.reset();
        failure.clear();
        tried = false;
    }
};

// Registered as the program starts, in every program that links this file,
// which is every program that uses the server.
[[maybe_unused]] ::testing::Environment *const stopper =
    ::testing::AddGlobalTestEnvironment(new StopServer);

} // namespace

PgServer &SharedPgServer()
{
    // A server that failed to start is not tried again: each try may take
    // its full timeout.
    if (!tried) {
        tried = true;
        try {
            server = std::make_unique<PgServer>();
        } catch (const std::exception &e) {
            failure = e.what();
        }
    }
    if (!server)
        throw std::runtime_error(failure);
    return *server;
}

} // namespace gatehold::testing
