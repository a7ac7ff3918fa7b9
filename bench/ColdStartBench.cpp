// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// From process start to a login dialog ready for typing (shown, painted once,
// the focus in the user name): an application that logs in through
// TGatehold, beside one that shows a bare QDialog with two QLineEdits. Each
// start is a new process (posix_spawn, offscreen platform), timed from the
// spawn to the child's "ready" on a pipe; see coldstart/.
//
// The users table is made with the default costs (a table password and the
// users' hashes at the interactive cost), as the tool makes one. The
// start through the library should take at most 1.5 times the bare one.
//
// Two ways to bind the component, the argument `in_code`: 0, a form's
// description with AutoLogin (coldstart/GateholdLogin.cpp); 1, the
// properties set in code, then Login() (coldstart/GateholdInCode.cpp). The
// bare dialog's runs take the same argument, so each way has its own ratio.
//
// BM_ColdStart_Paired starts the two in turn within each iteration, timing
// each on its own: the fairer comparison on a machine busy with other work.

#include <Session.h>
#include <UsersTableFile.h>

#include "Guarded.h"
#include "PairedReporter.h"
#include "UsersFill.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char **environ;

namespace {

using namespace gatehold;
using Clock = std::chrono::steady_clock;

constexpr double kTarget = 1.5;
constexpr const char *kTablePassword = "bench-table-password";

// The table and the description of the form that holds the component.
class Setup {
public:
    Setup()
    {
        const std::string table = dir_.path() + "/users.db";
        CreateUsersTable(table, std::string(kTablePassword),
                         {{"master", "Master", "master-password", 0},
                          {"amy", "Pond, Amy", "correct horse", 3}});
        directory_ = dir_.path();
        description_ = dir_.path() + "/form.xml";
        std::ofstream(description_) << R"(<component class="TGatehold" name="Security">
  <property name="AutoLogin">true</property>
  <property name="DatabaseName">dbColdStart</property>
  <property name="TableDir">)" << dir_.path()
                                    << R"(</property>
  <property name="TablePassword">)" << kTablePassword
                                    << R"(</property>
  <property name="TableName">users.db</property>
</component>
)";
        stderrFile_ = dir_.path() + "/child-stderr.txt";
        // The children's environment: this one's, on the offscreen platform,
        // with a runtime directory so Qt does not stop to warn of its lack.
        for (char **e = environ; *e; ++e)
            if (!std::string(*e).starts_with("QT_QPA_PLATFORM=")
                && !std::string(*e).starts_with("XDG_RUNTIME_DIR="))
                env_.push_back(*e);
        env_.push_back("QT_QPA_PLATFORM=offscreen");
        env_.push_back("XDG_RUNTIME_DIR=" + dir_.path());
        env_.push_back(std::string("COLDSTART_TABLE_PASSWORD=") + kTablePassword);
    }

    const std::string &description() const { return description_; }
    const std::string &directory() const { return directory_; }

    // Starts `program` with `args`; returns the time until it said it was
    // ready. Throws when it ends without saying so.
    Clock::duration start(const char *program, const std::vector<std::string> &args)
    {
        std::vector<char *> argv{const_cast<char *>(program)};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (std::string &e : env_)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        const Clock::time_point begin = Clock::now();
        const int spawned = ::posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        if (spawned != 0) {
            ::close(pipeFds[0]);
            throw std::runtime_error(std::string("spawn ") + program + ": " + std::strerror(spawned));
        }
        std::string said;
        char buffer[64];
        ssize_t got = 0;
        while (said.find('\n') == std::string::npos
               && ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)))
            if (got > 0)
                said.append(buffer, std::size_t(got));
        const Clock::duration took = Clock::now() - begin;
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (said != "ready\n") {
            std::ifstream errors(stderrFile_);
            const std::string text((std::istreambuf_iterator<char>(errors)),
                                   std::istreambuf_iterator<char>());
            throw std::runtime_error(std::string(program) + " ended without being ready: " + text);
        }
        return took;
    }

private:
    bench::ScratchDir dir_;
    std::string directory_;
    std::string description_;
    std::string stderrFile_;
    std::vector<std::string> env_;
};

Setup &setup()
{
    static Setup instance;
    return instance;
}

Clock::duration startGatehold(bool inCode)
{
    if (inCode)
        return setup().start(GATEHOLD_COLDSTART_INCODE, {setup().directory()});
    return setup().start(GATEHOLD_COLDSTART_LOGIN, {setup().description()});
}

Clock::duration startBare(bool)
{
    return setup().start(GATEHOLD_COLDSTART_BARE, {});
}

void timeStarts(benchmark::State &state, Clock::duration (*start)(bool))
{
    bench::Guarded(state, [&] {
        setup();
        for (auto _ : state) {
            const double seconds = std::chrono::duration<double>(start(state.range(0) != 0)).count();
            state.SetIterationTime(seconds);
        }
    });
}

void BM_ColdStart_Gatehold(benchmark::State &state) { timeStarts(state, startGatehold); }
void BM_ColdStart_BareDialog(benchmark::State &state) { timeStarts(state, startBare); }

// Both in each iteration, in turn which goes first; the ratio of the sums.
void BM_ColdStart_Paired(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        setup();
        Clock::duration gateholdTime{}, bareTime{};
        bool gateholdFirst = true;
        for (auto _ : state) {
            Clock::duration pair{};
            for (const bool gateholdNow : {gateholdFirst, !gateholdFirst}) {
                const bool inCode = state.range(0) != 0;
                const Clock::duration took =
                    gateholdNow ? startGatehold(inCode) : startBare(inCode);
                (gateholdNow ? gateholdTime : bareTime) += took;
                pair += took;
            }
            state.SetIterationTime(std::chrono::duration<double>(pair).count());
            gateholdFirst = !gateholdFirst;
        }
        const auto ms = [&](Clock::duration d) {
            return std::chrono::duration<double, std::milli>(d).count()
                   / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        };
        state.counters["gatehold_ms"] = ms(gateholdTime);
        state.counters["bare_ms"] = ms(bareTime);
        state.counters["ratio"] =
            bareTime.count() > 0 ? double(gateholdTime.count()) / double(bareTime.count()) : 0.0;
    });
}

// Repeated, the repetitions of all shuffled together (see main); the
// medians compare.
BENCHMARK(BM_ColdStart_BareDialog)
    ->ArgName("in_code")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(bench::Rounds(5));
BENCHMARK(BM_ColdStart_Gatehold)
    ->ArgName("in_code")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(bench::Rounds(5));
BENCHMARK(BM_ColdStart_Paired)
    ->ArgName("in_code")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(bench::Rounds(5));

} // namespace

int main(int argc, char **argv)
{
    gatehold::bench::PairedReporter reporter({"BM_ColdStart_Gatehold", "BM_ColdStart_BareDialog",
                                              "Start to a login dialog ready for typing",
                                              "bare QDialog", kTarget},
                                             nullptr);
    return gatehold::bench::RunInterleaved(argc, argv, reporter);
}
