// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The cipher runs on every login and password change: it must stay far below
// the cost of the table lookup beside it.

#include <PasswordCipher.h>

#include <benchmark/benchmark.h>

#include <string>

static void BM_EncryptPassword(benchmark::State &state)
{
    const std::string plain(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(gatehold::EncryptPassword(plain));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EncryptPassword)->Arg(10)->Arg(255);

static void BM_DecryptPassword(benchmark::State &state)
{
    const std::string stored = gatehold::EncryptPassword(
        std::string(static_cast<std::size_t>(state.range(0)), 'x'));
    for (auto _ : state)
        benchmark::DoNotOptimize(gatehold::DecryptPassword(stored));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecryptPassword)->Arg(10)->Arg(255);
