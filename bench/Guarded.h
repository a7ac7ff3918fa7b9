// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include <Exceptions.h>

#include <benchmark/benchmark.h>

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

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

// An object made at its first use. A making that failed is not tried again
// (each try may take its full timeout): every later use raises its reason.
template <typename T>
class MadeOnce {
public:
    template <typename Make>
    T &Get(Make make)
    {
        if (!made_ && failure_.empty()) {
            try {
                made_ = make();
            } catch (const gatehold::Exception &e) {
                failure_ = e.Message();
            } catch (const std::exception &e) {
                failure_ = e.what();
            }
        }
        if (!made_)
            throw std::runtime_error(failure_);
        return *made_;
    }
    void reset() noexcept { made_.reset(); }

private:
    std::unique_ptr<T> made_;
    std::string failure_;
};

} // namespace gatehold::bench
