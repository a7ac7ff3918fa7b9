// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Another program writing the same users table, for tests that need two
// real processes: it opens the table through the public data layer and
// carries out one step per line read from stdin, so that a test decides
// exactly how the steps of two writers interleave.
//
//   gatehold_writer_process LOCATION TABLE [TABLE-PASSWORD]
//
// LOCATION is a directory of table files or a postgresql:// URI; the table
// password, when given, is put in the session as it is. Once the table is
// open the program says "ready"; after each step it says "ok", "ok VALUE",
// or "error CODE MESSAGE" (CODE an engine error's code, else the kind of
// exception), one line each. A step's words are separated by tabs, since
// field names hold blanks:
//
//   find NAME            the row of user NAME becomes current ("error NotFound")
//   edit NAME            find, then Edit
//   insert               Insert
//   set FIELD VALUE      FieldByName(FIELD).SetAsString(VALUE)
//   get FIELD            "ok VALUE" of the current row or the one being written
//   state                "ok browse", "ok edit", "ok insert"
//   post | cancel | refresh | delete
//
// End of input closes the table and ends the program.

#include <DBErrors.h>
#include <Database.h>
#include <Exceptions.h>
#include <SessionPassword.h>
#include <Table.h>
#include <UsersTable.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace gatehold;

const char *codeName(TDBErrorCode code)
{
    switch (code) {
    case TDBErrorCode::KeyViolation: return "KeyViolation";
    case TDBErrorCode::ConstraintViolation: return "ConstraintViolation";
    case TDBErrorCode::RecordDeleted: return "RecordDeleted";
    case TDBErrorCode::RecordChanged: return "RecordChanged";
    case TDBErrorCode::TableNotFound: return "TableNotFound";
    case TDBErrorCode::TableExists: return "TableExists";
    case TDBErrorCode::InvalidPassword: return "InvalidPassword";
    case TDBErrorCode::Busy: return "Busy";
    case TDBErrorCode::NotATable: return "NotATable";
    case TDBErrorCode::RollbackPending: return "RollbackPending";
    case TDBErrorCode::MissingField: return "MissingField";
    case TDBErrorCode::IOError: return "IOError";
    case TDBErrorCode::LoginRefused: return "LoginRefused";
    case TDBErrorCode::ConnectionRefused: return "ConnectionRefused";
    case TDBErrorCode::AccessDenied: return "AccessDenied";
    case TDBErrorCode::LastAdministrator: return "LastAdministrator";
    case TDBErrorCode::NotSupported: return "NotSupported";
    }
    return "Unknown";
}

// One line per answer: a server's message may run over several.
std::string oneLine(std::string text)
{
    for (char &c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

void say(const std::string &line)
{
    std::cout << oneLine(line) << std::endl; // flushed: the test waits for it
}

std::vector<std::string> words(const std::string &line)
{
    std::vector<std::string> result;
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
        result.push_back(line.substr(from, tab - from));
    result.push_back(line.substr(from));
    return result;
}

const char *stateName(TDataSetState state)
{
    switch (state) {
    case dsInactive: return "inactive";
    case dsBrowse: return "browse";
    case dsEdit: return "edit";
    case dsInsert: return "insert";
    }
    return "unknown";
}

// A step that the program itself refuses.
struct Refusal {
    std::string code;
    std::string message;
};

// Carries out one step; the answer's text after "ok", if any.
std::optional<std::string> step(TTable &table, const std::vector<std::string> &w)
{
    const std::string &verb = w[0];
    const auto needs = [&](std::size_t count) {
        if (w.size() != count + 1)
            throw Refusal{"Usage",
                          "'" + verb + "' takes " + std::to_string(count) + " argument(s)"};
    };
    const auto find = [&](const std::string &name) {
        if (!TUsersTable(table).FindUser(name))
            throw Refusal{"NotFound", "no user '" + name + "'"};
    };
    if (verb == "find") {
        needs(1);
        find(w[1]);
    } else if (verb == "edit") {
        needs(1);
        find(w[1]);
        table.Edit();
    } else if (verb == "insert") {
        needs(0);
        table.Insert();
    } else if (verb == "set") {
        needs(2);
        table.FieldByName(w[1]).SetAsString(w[2]);
    } else if (verb == "get") {
        needs(1);
        return table.FieldByName(w[1]).AsString();
    } else if (verb == "state") {
        needs(0);
        return std::string(stateName(table.State()));
    } else if (verb == "post") {
        needs(0);
        table.Post();
    } else if (verb == "cancel") {
        needs(0);
        table.Cancel();
    } else if (verb == "refresh") {
        needs(0);
        table.Refresh();
    } else if (verb == "delete") {
        needs(0);
        table.Delete();
    } else {
        throw Refusal{"Usage", "unknown step '" + verb + "'"};
    }
    return std::nullopt;
}

// "error CODE MESSAGE" for what a step raised.
std::string failure()
{
    try {
        throw;
    } catch (const Refusal &r) {
        return "error " + r.code + " " + r.message;
    } catch (const EDBEngineError &e) {
        return "error " + std::string(codeName(e.ErrorCode())) + " " + e.Message();
    } catch (const EDatabaseError &e) {
        return "error EDatabaseError " + e.Message();
    } catch (const EConvertError &e) {
        return "error EConvertError " + e.Message();
    } catch (const Exception &e) {
        return "error Exception " + e.Message();
    } catch (const std::exception &e) {
        return "error std::exception " + std::string(e.what());
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s LOCATION TABLE [TABLE-PASSWORD]\n", argv[0]);
        return 2;
    }
    try {
        std::optional<TSessionPassword> key;
        if (argc == 4)
            key.emplace(TEncipheredPassword(argv[3]));
        TDatabase database;
        database.SetDatabaseName("writer");
        database.SetDriverName("STANDARD");
        database.Params().Add(std::string("PATH=") + argv[1]);
        database.Open();
        TTable table;
        table.SetDatabaseName("writer");
        table.SetTableName(argv[2]);
        table.SetTableType(ttParadox);
        table.SetIndexFieldNames(UsersIndex::ByUserName);
        table.SetFieldDefs(UsersTableDef().Fields);
        table.Open();
        say("ready");
        std::string line;
        while (std::getline(std::cin, line)) {
            try {
                const auto value = step(table, words(line));
                say(value ? "ok " + *value : "ok");
            } catch (...) {
                say(failure());
            }
        }
        return 0;
    } catch (...) {
        say(failure());
        return 1;
    }
}
