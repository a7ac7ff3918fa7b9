// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "UsersFill.h"

#include <sqlite3.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace gatehold::bench {

// strtol reads only the leading digits, so "12k" gives 12 and text with no digits gives 0. The
// range check rejects 0, negatives and anything past seven digits with a warning, and the default
// is used instead.
int BenchRows(int defaultRows)
{
    if (const char *text = std::getenv("GATEHOLD_BENCH_ROWS")) {
        const long rows = std::strtol(text, nullptr, 10);
        if (rows > 0 && rows <= 9'999'999)
            return int(rows);
        std::fprintf(stderr, "GATEHOLD_BENCH_ROWS='%s' ignored (1 to 9999999)\n", text);
    }
    return defaultRows;
}

namespace {

// sqlite3_step reports success as SQLITE_DONE or SQLITE_ROW, so this one check serves exec,
// prepare and step alike. Any other code throws the database's last message, prefixed by what was
// tried (for exec, the SQL text itself).
void check(sqlite3 *db, int rc, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

void exec(sqlite3 *db, const char *sql)
{
    check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql);
}

} // namespace

ScratchDir::~ScratchDir()
{
    // A ScratchDir whose path() was never called made no directory, so there is nothing to remove.
    if (path_.empty())
        return;
    // The error_code overload keeps remove_all from throwing out of the destructor; on failure the
    // directory stays.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

const std::string &ScratchDir::path()
{
    if (path_.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "gatehold-bench-XXXXXX").string();
        // mkdtemp rewrites the six trailing X in the string's own buffer and creates the
        // directory, so pattern then holds the real name; later calls return it unchanged.
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary directory");
        path_ = pattern;
    }
    return path_;
}

std::string BenchUserName(int number)
{
    char text[16];
    // Seven zero-padded digits cover the 9,999,999 limit of BenchRows: 42 gives "user0000042",
    // eleven characters within the buffer of 16.
    std::snprintf(text, sizeof text, "user%07d", number);
    return text;
}

void FillUsers(const std::string &file, int rows, std::uint64_t seed,
               const std::function<std::string(int number, std::mt19937_64 &random)> &password)
{
    static const char *const first[] = {
        "Anna",   "Bernd",   "Chiara",  "Dmitri",  "Elif",    "Fatima",  "Gustav",
        "Hannah", "Ignacio", "Jasmin",  "Kenji",   "Lucía",   "Mateusz", "Nadia",
        "Oskar",  "Priya",   "Quentin", "Rosalind", "Sven",   "Tomasz",  "Ursula",
        "Viktor", "Wilhelmina", "Xavier", "Yusuf", "Zofia",   "Margaret", "Olufemi"};
    static const char *const last[] = {
        "Andersson", "Bauer",     "Castellanos", "Dubois",    "Eriksen",  "Fitzgerald",
        "García",    "Hoffmann",  "Ivanova",     "Jankowski", "Kowalczyk", "Lindqvist",
        "Müller",    "Nakamura",  "O'Connor",    "Petrović",  "Quispe",   "Rasmussen",
        "Schmidt",   "Tanaka",    "Umarov",      "Van der Berg", "Wójcik", "Okonkwo-Smith"};

    sqlite3 *db = nullptr;
    // The handle is closed even when the open fails. Without SQLITE_OPEN_CREATE the file, with its
    // data table, must already exist.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + file);
    }
    sqlite3_stmt *insert = nullptr;
    try {
        // A throwaway file: no journal, no syncs, a cache that holds the
        // indexes while they grow.
        exec(db, "PRAGMA journal_mode = OFF");
        exec(db, "PRAGMA synchronous = OFF");
        // A negative cache_size counts KiB: -262144 asks for 256 MiB.
        exec(db, "PRAGMA cache_size = -262144");
        exec(db, "BEGIN");
        const char *sql = "INSERT INTO data (\"User Name\", \"Real Name\", \"Password\", \"Access\")"
                          " VALUES (?, ?, ?, ?)";
        check(db, sqlite3_prepare_v2(db, sql, -1, &insert, nullptr), sql);

        // Shuffling 0 to rows - 1 inserts the user names in random order while still producing
        // each number exactly once.
        std::vector<int> numbers(static_cast<std::size_t>(rows));
        std::iota(numbers.begin(), numbers.end(), 0);
        std::mt19937_64 random(seed);
        std::shuffle(numbers.begin(), numbers.end(), random);
        std::uniform_int_distribution<std::size_t> pickFirst(0, std::size(first) - 1);
        std::uniform_int_distribution<std::size_t> pickLast(0, std::size(last) - 1);
        // Values 0 to 25 give a middle initial, 2 giving "C.", so about one name in 27 has none.
        std::uniform_int_distribution<int> pickInitial(0, 26); // 26: none
        std::uniform_int_distribution<int> pickAccess(0, 10);
        for (const int number : numbers) {
            const std::string user = BenchUserName(number);
            std::string real = first[pickFirst(random)];
            if (const int initial = pickInitial(random); initial < 26)
                real += std::string(" ") + char('A' + initial) + ".";
            real += std::string(" ") + last[pickLast(random)];
            // The callback draws from the same generator as the names, so the table is
            // reproducible from seed only if the callback draws deterministically.
            const std::string stored = password(number, random);
            // SQLITE_STATIC makes SQLite use these buffers without copying them, so user, real and
            // stored must live past sqlite3_step. The password is bound as a blob, keeping its
            // bytes as given.
            sqlite3_bind_text(insert, 1, user.data(), int(user.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, real.data(), int(real.size()), SQLITE_STATIC);
            sqlite3_bind_blob(insert, 3, stored.data(), int(stored.size()), SQLITE_STATIC);
            sqlite3_bind_int(insert, 4, pickAccess(random));
            check(db, sqlite3_step(insert), "insert");
            // Reset lets the one prepared statement run again; the next row's binds replace these.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        // Nulled so that, if COMMIT throws, the catch's sqlite3_finalize gets nullptr, which does
        // nothing.
        insert = nullptr;
        exec(db, "COMMIT");
    } catch (...) {
        sqlite3_finalize(insert);
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

} // namespace gatehold::bench
