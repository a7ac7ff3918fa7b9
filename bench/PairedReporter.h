// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// What the benchmarks that set a login beside its floor share: the
// console's report of every round (each repetition is one), with, at its
// end, the login's cost beside each peer's: the median over the rounds of
// each side's wall time, with the spread (least to most) and each round's
// figure, the same for the ratio of the paired runs, and the rounds that
// failed, with why; and a main that shuffles the rounds together. A
// benchmark run at several arguments (table sizes) gets these lines for
// each argument. Times are printed in microseconds whatever unit a
// benchmark reports in.
//
// GATEHOLD_BENCH_ROUNDS sets the rounds (Rounds()); a round that fails is
// reported and the others go on.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gatehold::bench {

// The rounds of each benchmark: GATEHOLD_BENCH_ROUNDS, else `fallback`.
inline int Rounds(int fallback)
{
    const char *given = std::getenv("GATEHOLD_BENCH_ROUNDS");
    const int rounds = given ? std::atoi(given) : 0;
    return rounds > 0 ? rounds : fallback;
}

// The two benchmarks compared and how the summary names them.
struct PairedNames {
    const char *gateholdBenchmark; // the login through the library
    const char *peerBenchmark;     // its floor
    const char *what;              // the summary's subject, as "Login on the server"
    const char *peer;              // the floor's name in the summary, as "raw libpq"
    double target;                 // the ratio the login should stay within
    // The benchmark that runs both in turn and reports their "ratio"; null:
    // any benchmark that reports one, where only one pair is compared.
    const char *pairedBenchmark = nullptr;
};

// What a paired benchmark reports of its two sides once its iterations are
// done: each side's time per call in microseconds (`gatehold_us`, and the
// peer's under `peerCounter`), the ratio that the summary reads, and the
// calls made. `run` is how many calls each side made in a row per iteration.
template <typename Duration>
void ReportPaired(benchmark::State &state, Duration gateholdTime, Duration peerTime, int run,
                  const char *peerCounter = "raw_us", const char *ratioCounter = "ratio")
{
    const auto us = [&](Duration d) {
        return std::chrono::duration<double, std::micro>(d).count()
               / double(std::max<benchmark::IterationCount>(state.iterations(), 1)) / run;
    };
    state.counters["gatehold_us"] = us(gateholdTime);
    state.counters[peerCounter] = us(peerTime);
    state.counters[ratioCounter] =
        peerTime.count() > 0 ? double(gateholdTime.count()) / double(peerTime.count()) : 0.0;
    state.SetItemsProcessed(state.iterations() * run * 2);
}

// A figure over the rounds: its median, least and most, and each round's.
struct Spread {
    std::vector<double> rounds;

    double median() const
    {
        if (rounds.empty())
            return 0;
        std::vector<double> sorted = rounds;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
    double least() const { return rounds.empty() ? 0 : *std::min_element(rounds.begin(), rounds.end()); }
    double most() const { return rounds.empty() ? 0 : *std::max_element(rounds.begin(), rounds.end()); }

    // "1.23 (1.10-1.40; 1.10 1.23 1.40)"
    std::string text(const char *format = "%.2f") const
    {
        const auto one = [format](double v) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, format, v);
            return std::string(buffer);
        };
        std::string out = one(median()) + " (" + one(least()) + "-" + one(most()) + ";";
        for (const double v : rounds)
            out += " " + one(v);
        return out + ")";
    }
};

class PairedReporter : public benchmark::ConsoleReporter {
public:
    // `extraLine` prints the benchmark's own line after the ratios, once a
    // round is there; it is left out when it throws, as when its figures
    // could not be had. `argumentUnit` names what a benchmark's argument
    // counts, as "rows", in the lines of each argument.
    PairedReporter(PairedNames names, std::function<void()> extraLine,
                   std::string argumentUnit = {})
        : PairedReporter(std::vector<PairedNames>{names}, std::move(extraLine),
                         std::move(argumentUnit))
    {
    }

    PairedReporter(std::vector<PairedNames> pairs, std::function<void()> extraLine,
                   std::string argumentUnit = {})
        // Colours only on a terminal: a file or a pipe gets plain text.
        : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular),
          pairs_(std::move(pairs)), extraLine_(std::move(extraLine)),
          argumentUnit_(std::move(argumentUnit))
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            Figures &figures = byArgument_[run.run_name.args];
            const std::string &name = run.run_name.function_name;
            if (run.error_occurred) {
                figures.failures[name].push_back(run.error_message);
                continue;
            }
            // The run's own unit, to microseconds.
            const double us = run.GetAdjustedRealTime()
                              / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6;
            figures.times[name].rounds.push_back(us);
            for (const auto &[counter, value] : run.counters)
                if (counter.starts_with("ratio"))
                    figures.ratios[name + "/" + counter].rounds.push_back(value.value);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n");
        bool any = false;
        for (const auto &[argument, figures] : byArgument_) {
            for (const PairedNames &pair : pairs_)
                any |= printPair(pair, argument, figures);
            for (const auto &[name, messages] : figures.failures)
                for (const std::string &why : messages)
                    std::printf("%s%s: a round FAILED: %s\n", name.c_str(),
                                argument.empty() ? "" : ("/" + argument).c_str(), why.c_str());
        }
        if (!any || !extraLine_)
            return;
        try {
            extraLine_();
        } catch (const std::exception &) {
        }
    }

private:
    struct Figures {
        std::map<std::string, Spread> times;  // by benchmark, µs per call
        std::map<std::string, Spread> ratios; // by benchmark and counter
        std::map<std::string, std::vector<std::string>> failures;
    };
    // Numeric arguments in numeric order: the shorter first.
    struct ArgumentOrder {
        bool operator()(const std::string &a, const std::string &b) const
        {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        }
    };

    bool printPair(const PairedNames &pair, const std::string &argument,
                   const Figures &figures) const
    {
        const double target = pair.target;
        const auto verdict = [target](double ratio) { return ratio <= target ? "met" : "MISSED"; };
        const std::string what = argument.empty()
                                     ? std::string(pair.what)
                                     : pair.what + (", " + argument) + " " + argumentUnit_;
        bool printed = false;
        const auto gatehold = figures.times.find(pair.gateholdBenchmark);
        const auto peer = figures.times.find(pair.peerBenchmark);
        if (gatehold != figures.times.end() && peer != figures.times.end()
            && peer->second.median() > 0) {
            const double ratio = gatehold->second.median() / peer->second.median();
            std::printf("%s (median wall time over the rounds, us; spread and rounds in"
                        " brackets): Gatehold %s, %s %s; ratio %.2f (target <= %.2f: %s)\n",
                        what.c_str(), gatehold->second.text("%.1f").c_str(), pair.peer,
                        peer->second.text("%.1f").c_str(), ratio, target, verdict(ratio));
            printed = true;
        }
        for (const auto &[key, spread] : figures.ratios) {
            const std::string benchmark = key.substr(0, key.find('/'));
            const std::string counter = key.substr(key.find('/') + 1);
            if (pair.pairedBenchmark ? benchmark != pair.pairedBenchmark
                                     : (counter != "ratio" || pairs_.size() > 1))
                continue;
            std::printf("%s, %s, in turn in each iteration: ratio %s (target <= %.2f: %s)\n",
                        what.c_str(), pair.peer, spread.text().c_str(), target,
                        verdict(spread.median()));
            printed = true;
        }
        return printed;
    }

    std::vector<PairedNames> pairs_;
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
