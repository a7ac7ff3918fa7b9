// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include <Exceptions.h>

#include <benchmark/benchmark.h>

#include <exception>

namespace gatehold::bench {

// The library raises exceptions; the benchmark library does not catch them.
// One that escapes ends the benchmark with its message instead of the run.
template <typename Body>
void Guarded(benchmark::State &state, Body body)
{
    try {
        body();
    } catch (const gatehold::Exception &e) {
        state.SkipWithError(e.Message().c_str());
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

} // namespace gatehold::bench
