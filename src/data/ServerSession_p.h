// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// What the layers above may do on a server beyond tables of rows: run their
// own SQL there in a session of their own or an open table's, and have a
// view opened as a table whose writes are calls of the server's functions.
// The engine knows such a view only as its maker describes it.

#include "Engine.h"
#include "FieldDefs.h"
#include "TableFeatures.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gatehold::engine {

namespace pg {
class ServerConnection;
}

// One session with the server at a location. Marks "?" in SQL are the
// parameters, in order: text for a string, bigint for an integer, a text
// NULL for an empty value (cast it where another type is meant).
class ServerSession {
public:
    // A session of its own, as the location's login, or `login` when given.
    // `tableName` is what its messages name.
    ServerSession(const std::string &location, const std::string &tableName,
                  const Credentials &login = {});
    // The session of an open server table, for as long as the table is open:
    // its writes join the table's transaction. None for a table elsewhere.
    static std::unique_ptr<ServerSession> Of(Table &table);
    ~ServerSession();
    ServerSession(const ServerSession &) = delete;
    ServerSession &operator=(const ServerSession &) = delete;

    // How messages name the table: the server without its password, "#"
    // and the table's name.
    const std::string &Name() const;
    // The rows of `sql`, each a value per column.
    std::vector<std::vector<Value>> Run(const std::string &sql,
                                        const std::vector<Value> &params = {});
    // The first column of the first row; empty when there is no row.
    Value One(const std::string &sql, const std::vector<Value> &params = {});
    // Statements without parameters, their text sent as it is (function
    // bodies and all).
    void Exec(const std::string &sql);
    // Runs `writes` in one transaction, or in the one already open.
    void Transaction(const std::function<void()> &writes);
    // The server's SCRAM-SHA-256 verifier of `password` for the role `role`,
    // computed in this process: the password itself never leaves it.
    std::string Verifier(const std::string &role, const std::string &password) const;

private:
    explicit ServerSession(pg::ServerConnection &shared);
    std::unique_ptr<pg::ServerConnection> owned_;
    pg::ServerConnection *c_;
};

// One argument of a function that writes a view's row.
struct FunctionArgument {
    enum Kind {
        RowId, // the row's id
        New,   // the field's value as written (in an update, unchanged: as it was)
        Old,   // the field's value the edit started from
        Null,  // nothing
    };
    Kind kind = Null;
    int field = -1;         // of New and Old, in the view's column order
    std::string type = "text"; // the SQL type the argument is cast to
};

// A call of a function of the view's schema, with its arguments in order.
struct FunctionCall {
    std::string function; // unquoted
    std::vector<FunctionArgument> arguments;
};

// A view read as a table and written through functions: the insert's
// returns the new row id; the update's and the remove's 0 when written, 1
// when the row had changed meanwhile, 2 when it was gone. A column that no
// call writes takes no value from a row: a non-empty one is refused.
struct FunctionView {
    std::string schema, view;          // where it is, unquoted; set by the engine
    std::vector<TFieldType> types;     // one per column: exactly one ftAutoInc, the row id
    std::vector<bool> unique;          // one per column: no two rows share a value
    FunctionCall insert, update, remove;
    std::vector<TTableFeature> features; // what the table can do (TTable::HasFeature)
    // Run once when the table is opened, in its session.
    std::string openedSql;
    // Where the server has it, run instead of openedSql: does what that does
    // and returns the opener's own row (the view's columns, in order; no row
    // when the view does not list him), in one statement. A server without
    // it refuses it as an unknown function (NotSupported), and openedSql
    // runs then.
    std::string openedRowSql;
    // The relation (unquoted, in the view's schema) read as the log that a
    // log side table of this table shows: its id column, then one SQL
    // expression per column of the log, the first an integer the log is read
    // from. The server writes it; the client only reads. Empty: none.
    std::string log;
    std::string logId;
    std::vector<std::string> logColumns;
};

// Says what a view is: the view `view` of `schema`, with `comment`, is a
// function-written one when the reader returns its description.
using FunctionViewReader = std::function<std::optional<FunctionView>(
    const std::string &schema, const std::string &view, const std::string &comment)>;

// Adds a reader, asked for every view a server table is opened on.
// Readers live for the process.
void RegisterFunctionViews(FunctionViewReader reader);

// The description of an open function-written view; null for any other table.
const FunctionView *FunctionViewOf(Table &table);

// The constraint that a server function names in a refusal (SQLSTATE 23514)
// when the change would leave nobody to administer the table: the engine
// raises LastAdministrator for it, and the table's other rules stay
// ConstraintViolation.
inline constexpr std::string_view kLastAdministratorRule = "gatehold_keep_admin";

} // namespace gatehold::engine
