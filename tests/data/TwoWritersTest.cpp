// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Two programs writing one users table at the same time, as two machines
// share a server table (or two programs on one machine a table file): each
// writer is a process of its own, driven step by step, so every case runs
// in the interleaving it names.

#include "DataFixture.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <algorithm>
#include <string>
#include <vector>

using namespace gatehold;
using namespace gatehold::testing;

namespace {

constexpr const char *kTablePassword = "two-writers";
// Long enough for a slow machine, short enough that a writer that hangs
// fails the case well within the test's own timeout.
constexpr int kAnswerMs = 20000;

// A writer process (WriterProcess.cpp) on one users table.
class Writer {
public:
    Writer(std::string name, const std::string &location, const std::string &table)
        : name_(std::move(name))
    {
        process_.setProgram(QStringLiteral(GATEHOLD_WRITER_PROCESS));
        process_.setArguments({QString::fromStdString(location), QString::fromStdString(table),
                               QString::fromLatin1(kTablePassword)});
        process_.start();
        started_ = process_.waitForStarted(kAnswerMs);
        EXPECT_TRUE(started_) << name_ << ": " << process_.errorString().toStdString();
        if (started_) {
            EXPECT_EQ(readLine(), "ready");
        }
    }

    // End of input ends the writer; one that does not end is killed.
    ~Writer()
    {
        if (!started_)
            return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(kAnswerMs)) {
            ADD_FAILURE() << name_ << " did not end when its input did";
            process_.kill();
            process_.waitForFinished(kAnswerMs);
            return;
        }
        EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit) << name_;
        EXPECT_EQ(process_.exitCode(), 0) << name_ << ": " << errors();
    }

    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // One step, its words joined by tabs; the writer's answer.
    std::string operator()(const std::vector<std::string> &words)
    {
        std::string line;
        for (const std::string &w : words)
            line += (line.empty() ? "" : "\t") + w;
        if (!started_ || process_.state() != QProcess::Running)
            return "<" + name_ + " is not running>";
        process_.write(QByteArray::fromStdString(line + "\n"));
        return readLine();
    }

    // A step that must succeed: its answer, "ok" or "ok VALUE", is returned.
    std::string ok(const std::vector<std::string> &words)
    {
        const std::string answer = (*this)(words);
        EXPECT_TRUE(answer == "ok" || answer.starts_with("ok ")) << name_ << ": " << answer;
        return answer;
    }

private:
    std::string readLine()
    {
        const QDeadlineTimer deadline(kAnswerMs);
        while (!process_.canReadLine()) {
            if (deadline.hasExpired() || process_.state() != QProcess::Running
                || !process_.waitForReadyRead(int(deadline.remainingTime()))) {
                if (process_.canReadLine())
                    break;
                ADD_FAILURE() << name_ << " gave no answer: " << errors();
                // Nothing further is asked of a writer that is stuck.
                process_.kill();
                process_.waitForFinished(kAnswerMs);
                started_ = false;
                return "<no answer from " + name_ + ">";
            }
        }
        return process_.readLine().trimmed().toStdString();
    }

    std::string errors() { return process_.readAllStandardError().toStdString(); }

    std::string name_;
    QProcess process_;
    bool started_ = false;
};

class TwoWritersTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        key_.emplace(TEncipheredPassword(kTablePassword));
    }

    // A new protected table holding SampleUsers(), its name `file`.
    void makeTable(const std::string &file) { makeUsers(file, SampleUsers(), kTablePassword); }

    std::optional<SessionPassword> key_;
};

// A writer's answer to a step that the engine refused with `code`.
::testing::AssertionResult RefusedWith(const std::string &answer, const std::string &code)
{
    if (answer.starts_with("error " + code + " "))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "answer '" << answer << "', not error " << code;
}

// Both writers start editing amy's row; A changes it (or deletes it) and
// posts first. B's post must write nothing and say why, keep B's row in
// edit with what B typed, and after Cancel and Refresh B starts from what A
// left.
TEST_P(TwoWritersTest, ThePostThatComesSecondOnOneRowIsRefusedAndOverwritesNothing)
{
    struct Case {
        const char *what;
        std::vector<std::vector<std::string>> aSteps; // after A's "edit amy" or "find amy"
        const char *code;                             // B's post refused with
        const char *field;                            // what A wrote, read back afterwards
        const char *value;                            // nullptr: amy is gone
    };
    const Case cases[] = {
        {"the same field", {{"set", "Real Name", "Amy by A"}, {"post"}}, "RecordChanged",
         "Real Name", "Amy by A"},
        {"another field", {{"set", "Access", "5"}, {"post"}}, "RecordChanged", "Access", "5"},
        {"the password", {{"set", "Password", "pw by A"}, {"post"}}, "RecordChanged", "Password",
         "pw by A"},
        {"the row deleted", {{"delete"}}, "RecordDeleted", "User Name", nullptr},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = "row-" + std::to_string(++number) + ".db";
        makeTable(file);
        Writer a("writer A", location_, file);
        Writer b("writer B", location_, file);

        a.ok({c.value ? "edit" : "find", "amy"});
        b.ok({"edit", "amy"});
        b.ok({"set", "Real Name", "Amy by B"});
        for (const auto &s : c.aSteps)
            EXPECT_EQ(a(s), "ok") << s[0];

        const std::string refused = b({"post"});
        EXPECT_TRUE(RefusedWith(refused, c.code));
        if (std::string(c.code) == "RecordChanged") {
            EXPECT_NE(refused.find("changed by another user"), std::string::npos) << refused;
        }
        EXPECT_EQ(b({"state"}), "ok edit");
        EXPECT_EQ(b({"get", "Real Name"}), "ok Amy by B") << "what B typed stays";

        // What A wrote is what a third program reads.
        auto reader = openUsers(file);
        if (!c.value) {
            EXPECT_FALSE(reader->FindKey("amy"));
        } else {
            ASSERT_TRUE(reader->FindKey("amy"));
            EXPECT_EQ(reader->FieldByName(c.field).AsString(), c.value);
            if (std::string(c.field) != "Real Name") {
                EXPECT_EQ(reader->FieldByName("Real Name").AsString(), "Pond, Amy");
            }
        }

        b.ok({"cancel"});
        b.ok({"refresh"});
        if (!c.value) {
            EXPECT_TRUE(RefusedWith(b({"find", "amy"}), "NotFound"));
            continue;
        }
        b.ok({"find", "amy"});
        EXPECT_EQ(b({"get", c.field}), std::string("ok ") + c.value) << "B sees A's change";

        // An edit that starts from A's row posts, and keeps what A wrote.
        b.ok({"edit", "amy"});
        b.ok({"set", "Real Name", "Amy by B, again"});
        EXPECT_EQ(b({"post"}), "ok");
        reader->Refresh();
        EXPECT_EQ(reader->FieldByName("Real Name").AsString(), "Amy by B, again");
        if (std::string(c.field) != "Real Name") {
            EXPECT_EQ(reader->FieldByName(c.field).AsString(), c.value);
        }
    }
}

// Both writers start a new row and post, A first: one user name, one row;
// two names, two rows, each with an id of its own.
TEST_P(TwoWritersTest, TwoWritersAddingUsersGetOneRowPerName)
{
    struct Case {
        const char *what;
        const char *nameA;
        const char *nameB;
    };
    const Case cases[] = {
        {"the same name", "dave", "dave"},
        {"different names", "dave", "erin"},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const bool clash = std::string(c.nameA) == c.nameB;
        const std::string file = "add-" + std::to_string(++number) + ".db";
        makeTable(file);
        Writer a("writer A", location_, file);
        Writer b("writer B", location_, file);

        a.ok({"insert"});
        b.ok({"insert"});
        a.ok({"set", "User Name", c.nameA});
        a.ok({"set", "Real Name", "added by A"});
        b.ok({"set", "User Name", c.nameB});
        b.ok({"set", "Real Name", "added by B"});
        EXPECT_EQ(a({"post"}), "ok");
        const std::string second = b({"post"});

        auto reader = openUsers(file);
        const std::vector<std::string> all = names(*reader);
        const auto count = [&](const std::string &name) {
            return std::count(all.begin(), all.end(), name);
        };
        EXPECT_EQ(count(c.nameA), 1);
        EXPECT_EQ(count(c.nameB), 1);
        EXPECT_EQ(all.size(), SampleUsers().size() + (clash ? 1 : 2));
        ASSERT_TRUE(reader->FindKey(c.nameA));
        EXPECT_EQ(reader->FieldByName("Real Name").AsString(), "added by A");
        const std::string idA = a({"get", "UserId"});

        if (clash) {
            EXPECT_TRUE(RefusedWith(second, "KeyViolation"));
            // B's row is still there to correct.
            EXPECT_EQ(b({"state"}), "ok insert");
            EXPECT_EQ(b({"get", "Real Name"}), "ok added by B");
            b.ok({"set", "User Name", "dave2"});
            EXPECT_EQ(b({"post"}), "ok");
        } else {
            EXPECT_EQ(second, "ok");
            ASSERT_TRUE(reader->FindKey(c.nameB));
            EXPECT_EQ(reader->FieldByName("Real Name").AsString(), "added by B");
        }
        const std::string idB = b({"get", "UserId"});
        EXPECT_NE(idA, idB);
        EXPECT_NE(idA, "ok 0");
        EXPECT_NE(idB, "ok 0");
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, TwoWritersTest, ::testing::Values(Engine::File, Engine::Server),
                         EngineName);

} // namespace
