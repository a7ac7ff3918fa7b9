// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The SQLite wrapper under the engine, reached through the layer's own
// objects (it is not exported): what a statement keeps of bound values.

#include "sqlite/SqliteConnection_p.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace gatehold::sqlite {
namespace {

// Statements are cached and outlive the values bound to them: binding must
// copy, or a step after the value is gone reads freed memory.
TEST(SqliteStatement, ABoundValueMayGoBeforeTheStep)
{
    Connection c(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, 0);
    Statement s(c, "SELECT ?, ?");
    {
        auto text = std::make_unique<std::string>(4096, 't');
        auto bytes = std::make_unique<std::string>(4096, 'b');
        s.bindText(*text);
        s.bindBlob(*bytes);
    }
    // Freed memory is likely handed out again: fill it with something else.
    const std::string other(4096, 'x'), another(4096, 'y');
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.columnBytes(0), std::string(4096, 't'));
    EXPECT_EQ(s.columnBytes(1), std::string(4096, 'b'));
    EXPECT_EQ(other + another, std::string(4096, 'x') + std::string(4096, 'y'));
}

// A reset statement keeps no value bound, so no cache holds a password.
TEST(SqliteStatement, AResetStatementHoldsNoValue)
{
    Connection c(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, 0);
    Statement s(c, "SELECT ?");
    s.bindText("secret");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.columnBytes(0), "secret");
    s.reset();
    ASSERT_TRUE(s.step());
    EXPECT_EQ(sqlite3_column_type(s.get(), 0), SQLITE_NULL);
}

} // namespace
} // namespace gatehold::sqlite
