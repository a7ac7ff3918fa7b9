// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// Fills a users table file with many users through SQLite directly, in one
// transaction: the library commits each row it adds, far too slow for the
// tables the benchmarks need.

#include <cstdint>
#include <functional>
#include <random>
#include <string>

namespace gatehold::bench {

// A temporary directory for a benchmark run's tables: made on first use,
// removed with everything in it when the object goes.
class ScratchDir {
public:
    ScratchDir() = default;
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    const std::string &path();

private:
    std::string path_;
};

// The number of rows a run's table gets: GATEHOLD_BENCH_ROWS when it is set
// (1 to 9,999,999), else `defaultRows`.
int BenchRows(int defaultRows);

// The name of user `number`: "user0000042".
std::string BenchUserName(int number);

// Adds `rows` users, numbered 0 to rows - 1, in random order of user name (as
// users are added in real life, so the indexes have the page layout of a
// grown table, not a bulk-loaded one), with varied real names and access
// levels. `password` gives the stored "Password" of each.
void FillUsers(const std::string &file, int rows, std::uint64_t seed,
               const std::function<std::string(int number, std::mt19937_64 &random)> &password);

} // namespace gatehold::bench
