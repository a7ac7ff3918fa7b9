// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// What the benchmarks that set a login beside its floor share: the
// console's report with, at its end, the login's cost beside the floor's
// (the ratio of their median wall times, and the median ratio of the paired
// runs), and a main that shuffles the repetitions together. A benchmark run
// at several arguments (table sizes) gets these lines for each argument.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gatehold::bench {

// The two benchmarks compared and how the summary names them.
struct PairedNames {
    const char *gateholdBenchmark; // the login through the library
    const char *peerBenchmark;     // its floor
    const char *what;              // the summary's subject, as "Login on the server"
    const char *peer;              // the floor's name in the summary, as "raw libpq"
    double target;                 // the ratio the login should stay within
};

// What a paired benchmark reports of its two sides once its iterations are
// done: each side's time per call in microseconds (`gatehold_us`, and the
// peer's under `peerCounter`), the ratio that the summary reads, and the
// calls made. `run` is how many calls each side made in a row per iteration.
template <typename Duration>
void ReportPaired(benchmark::State &state, Duration gateholdTime, Duration peerTime, int run,
                  const char *peerCounter = "raw_us")
{
    const auto us = [&](Duration d) {
        return std::chrono::duration<double, std::micro>(d).count()
               / double(std::max<benchmark::IterationCount>(state.iterations(), 1)) / run;
    };
    state.counters["gatehold_us"] = us(gateholdTime);
    state.counters[peerCounter] = us(peerTime);
    state.counters["ratio"] =
        peerTime.count() > 0 ? double(gateholdTime.count()) / double(peerTime.count()) : 0.0;
    state.SetItemsProcessed(state.iterations() * run * 2);
}

class PairedReporter : public benchmark::ConsoleReporter {
public:
    // `extraLine` prints the benchmark's own line after the ratios, once a
    // median is there; it is left out when it throws, as when its figures
    // could not be had. `argumentUnit` names what a benchmark's argument
    // counts, as "rows", in the lines of each argument.
    PairedReporter(PairedNames names, std::function<void()> extraLine,
                   std::string argumentUnit = {})
        // Colours only on a terminal: a file or a pipe gets plain text.
        : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular),
          names_(names), extraLine_(std::move(extraLine)), argumentUnit_(std::move(argumentUnit))
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate
                && run.aggregate_name == "median") {
                Figures &figures = byArgument_[run.run_name.args];
                figures.medians[run.run_name.function_name] = run.GetAdjustedRealTime();
                figures.unit = benchmark::GetTimeUnitString(run.time_unit);
                if (const auto ratio = run.counters.find("ratio"); ratio != run.counters.end())
                    figures.pairedRatio = ratio->second.value;
            }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double target = names_.target;
        const auto verdict = [target](double ratio) { return ratio <= target ? "met" : "MISSED"; };
        std::printf("\n");
        for (const auto &[argument, figures] : byArgument_) {
            const std::string what = argument.empty()
                                         ? std::string(names_.what)
                                         : names_.what + (", " + argument) + " " + argumentUnit_;
            const auto gatehold = figures.medians.find(names_.gateholdBenchmark);
            const auto peer = figures.medians.find(names_.peerBenchmark);
            if (gatehold != figures.medians.end() && peer != figures.medians.end()
                && peer->second > 0) {
                const double ratio = gatehold->second / peer->second;
                std::printf("%s (median wall time): Gatehold %.1f %s, %s %.1f %s, ratio %.2f"
                            " (target <= %.2f: %s)\n",
                            what.c_str(), gatehold->second, figures.unit, names_.peer,
                            peer->second, figures.unit, ratio, target, verdict(ratio));
            }
            if (figures.pairedRatio > 0) {
                const std::string paired = argument.empty() ? "Paired" : what + ", paired";
                std::printf("%s, in turn in each iteration: ratio %.2f (target <= %.2f: %s)\n",
                            paired.c_str(), figures.pairedRatio, target,
                            verdict(figures.pairedRatio));
            }
        }
        if (byArgument_.empty() || !extraLine_)
            return;
        try {
            extraLine_();
        } catch (const std::exception &) {
        }
    }

private:
    struct Figures {
        std::map<std::string, double> medians; // by benchmark
        const char *unit = "us";                 // theirs
        double pairedRatio = 0;
    };
    // Numeric arguments in numeric order: the shorter first.
    struct ArgumentOrder {
        bool operator()(const std::string &a, const std::string &b) const
        {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        }
    };

    PairedNames names_;
    std::function<void()> extraLine_;
    std::string argumentUnit_;
    std::map<std::string, Figures, ArgumentOrder> byArgument_;
};

// Runs the benchmarks that the command line picks with `reporter`, their
// repetitions shuffled together unless the command line says otherwise, so
// that what else the machine is doing weighs on each alike. Returns the
// process's exit status.
inline int RunInterleaved(int argc, char **argv, benchmark::BenchmarkReporter &reporter)
{
    std::vector<char *> args(argv, argv + argc);
    bool interleavingGiven = false;
    for (char *arg : args)
        interleavingGiven |= std::string(arg).starts_with("--benchmark_enable_random_interleaving");
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    if (!interleavingGiven)
        args.push_back(interleave.data());
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    int status = 0;
    try {
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    benchmark::Shutdown();
    return status;
}

} // namespace gatehold::bench
