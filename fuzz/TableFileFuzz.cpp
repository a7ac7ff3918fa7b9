// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// A table file is written by whoever can write it. Each input is a set of
// values put into a sound users table file, as a hostile writer would with
// sqlite3: its settings, its password verifier and rows. Opening the table,
// reading its rules and its rows and checking it must end in the table or
// in EDatabaseError, never in a crash, a hang or a wild allocation.
//
// The input, split at newlines: the password storage, lockout and audit
// settings, the verifier (written when not empty), then one row per line,
// its fields split at tabs: user name, real name, password, access, user id.

#include "AuditTrail.h"
#include "DBErrors.h"
#include "Lockout.h"
#include "Table.h"
#include "TableFile.h"
#include "UsersTable.h"
#include "UsersTableFile.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Place {
    QTemporaryDir dir;
    std::string sound; // made once, copied for each input
    std::string work;
};

Place &place()
{
    static Place *made = [] {
        auto *p = new Place;
        p->sound = p->dir.filePath("sound.db").toStdString();
        p->work = p->dir.filePath("work.db").toStdString();
        // The least cost a program takes without being told otherwise; one
        // hash is made, once.
        gatehold::CreateUsersTable(p->sound, std::nullopt, {{"master", "Master", "m", 0}},
                                   gatehold::TKdfLimit::Interactive,
                                   gatehold::TPasswordStorage{true, gatehold::TKdfLimit::Interactive});
        return p;
    }();
    return *made;
}

std::vector<std::string_view> split(std::string_view text, char at)
{
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t end = text.find(at, from);
        parts.push_back(text.substr(from, end == std::string_view::npos ? end : end - from));
        if (end == std::string_view::npos)
            return parts;
        from = end + 1;
    }
}

void bindText(sqlite3_stmt *s, int i, std::string_view value)
{
    sqlite3_bind_text(s, i, value.data(), int(value.size()), SQLITE_TRANSIENT);
}

// A number where the text is one, else the text itself: the file's STRICT
// types refuse it, as they would refuse the hostile writer.
void bindNumber(sqlite3_stmt *s, int i, std::string_view value)
{
    long long number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error == std::errc() && end == value.data() + value.size())
        sqlite3_bind_int64(s, i, number);
    else
        bindText(s, i, value);
}

void write(const std::string &file, std::string_view input)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK)
        std::abort();
    const std::vector<std::string_view> lines = split(input, '\n');
    const char *const settings[] = {"password-storage", "lockout", "audit", "password-verifier"};
    for (std::size_t i = 0; i < std::size(settings) && i < lines.size(); ++i) {
        if (lines[i].empty())
            continue;
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO gatehold_meta (key, value) VALUES (?, ?)",
                           -1, &s, nullptr);
        sqlite3_bind_text(s, 1, settings[i], -1, SQLITE_STATIC);
        bindText(s, 2, lines[i]);
        sqlite3_step(s);
        sqlite3_finalize(s);
    }
    for (std::size_t i = std::size(settings); i < lines.size() && i < 64; ++i) {
        const std::vector<std::string_view> fields = split(lines[i], '\t');
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO data (\"User Name\", \"Real Name\", \"Password\", \"Access\","
                           " \"UserId\") VALUES (?, ?, ?, ?, ?)",
                           -1, &s, nullptr);
        for (std::size_t f = 0; f < 5; ++f) {
            const std::string_view value = f < fields.size() ? fields[f] : std::string_view("0");
            if (f >= 3)
                bindNumber(s, int(f + 1), value);
            else
                bindText(s, int(f + 1), value);
        }
        sqlite3_step(s); // a row the file's rules refuse is left out
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace gatehold;
    Place &p = place();
    std::filesystem::copy_file(p.sound, p.work, std::filesystem::copy_options::overwrite_existing);
    write(p.work, std::string_view(reinterpret_cast<const char *>(data), size));
    try {
        TUsersTableFile opened(p.work, std::nullopt);
        const TUsersTable users = opened.Users();
        users.Storage();
        TLockout(opened.Table()).Policy();
        TAuditTrail(opened.Table()).On();
        TTable &table = opened.Table();
        for (table.First(); !table.Eof(); table.Next()) {
            users.CurrentRowProblems();
            users.CurrentUser();
        }
        // A name that is there, found by the index every login uses.
        users.FindUser("master");
    } catch (const EDatabaseError &) {
        // Damage, refused as documented.
    }
    try {
        CheckTable(p.work, UsersTableDef());
    } catch (const EDatabaseError &) {
    }
    return 0;
}
