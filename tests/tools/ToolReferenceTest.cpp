// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The tool's reference page against the tool itself: the list of commands
// on the page is what `gatehold --help` prints, each command's own help and
// usage error agree with that list, and no page names a command or, on the
// tool's page, an option that the tool lacks.

#include "ToolFixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace gatehold {
namespace {

using test::runTool;
using test::text;
using test::ToolRun;

const QString kPage = QStringLiteral(GATEHOLD_SOURCE_DIR "/docs/tool.md");
const QByteArray kBegin = "<!-- gatehold --help: begin -->\n```\n";
const QByteArray kEnd = "```\n<!-- gatehold --help: end -->";

QByteArray readFile(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// One line of the list: the command's path, what follows it, its summary.
struct Listed {
    QString path;
    QString synopsis;
    QString summary;
};

// The commands as `gatehold --help` lists them. A first word whose own help
// lists commands is a group, and its commands are two words.
std::vector<Listed> listedCommands(const QByteArray &help)
{
    std::vector<Listed> listed;
    const QStringList lines = QString::fromUtf8(help).split('\n');
    const qsizetype start = lines.indexOf("Commands:");
    EXPECT_GE(start, 0) << text(help);
    std::set<QString> groups;
    for (qsizetype i = start + 1; i + 1 < lines.size() && lines[i].startsWith("  "); i += 2) {
        const QStringList words = lines[i].mid(2).split(' ');
        const QString first = words[0];
        if (!groups.contains(first) && runTool({first, "--help"}).out.contains("\nCommands:\n"))
            groups.insert(first);
        const int pathWords = groups.contains(first) ? 2 : 1;
        EXPECT_TRUE(lines[i + 1].startsWith("      ")) << lines[i + 1].toStdString();
        listed.push_back({words.mid(0, pathWords).join(' '), words.mid(pathWords).join(' '),
                          lines[i + 1].trimmed()});
    }
    EXPECT_FALSE(listed.empty()) << text(help);
    return listed;
}

// The synopsis without its [optional] parts: what a usage error names.
QString required(const QString &synopsis)
{
    QString kept;
    int depth = 0;
    for (const QChar c : synopsis) {
        if (c == '[')
            ++depth;
        else if (c == ']')
            --depth;
        else if (depth == 0 && !(c == ' ' && kept.endsWith(' ')))
            kept += c;
    }
    return kept.trimmed();
}

TEST(ToolReference, ThePagesListIsTheToolsHelp)
{
    const ToolRun help = runTool({"--help"});
    ASSERT_EQ(help.exitCode, 0) << text(help.err);
    QByteArray page = readFile(kPage);
    qsizetype begin = page.indexOf(kBegin);
    qsizetype end = page.indexOf(kEnd);
    ASSERT_TRUE(begin >= 0 && end > begin) << "docs/tool.md has no block between\n"
                                           << kBegin.toStdString() << "and\n"
                                           << kEnd.toStdString();
    begin += kBegin.size();
    // After a change to the help, GATEHOLD_UPDATE_DOCS=1 writes it into the page.
    if (qEnvironmentVariableIsSet("GATEHOLD_UPDATE_DOCS")) {
        page.replace(begin, end - begin, help.out);
        QFile f(kPage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(page), page.size());
        f.close();
        page = readFile(kPage);
        end = page.indexOf(kEnd);
    }
    EXPECT_EQ(text(page.mid(begin, end - begin)), text(help.out))
        << "docs/tool.md lists the commands otherwise than `gatehold --help`; run this test "
           "with GATEHOLD_UPDATE_DOCS=1 to write the tool's list into it";
}

// Each command's own help opens with its line of the list, and a command
// given nothing names, in its usage error, what it cannot go without.
TEST(ToolReference, EachCommandsHelpAndUsageErrorAgreeWithTheList)
{
    const ToolRun help = runTool({"--help"});
    ASSERT_EQ(help.exitCode, 0) << text(help.err);
    for (const Listed &c : listedCommands(help.out)) {
        const std::string what = c.path.toStdString();
        const QStringList path = c.path.split(' ');
        const ToolRun own = runTool(path + QStringList{"--help"});
        EXPECT_EQ(own.exitCode, 0) << what;
        EXPECT_TRUE(own.out.startsWith(("Usage: gatehold " + c.path + ' ' + c.synopsis + "\n\n"
                                        + c.summary + '\n')
                                           .toUtf8()))
            << what << ":\n" << text(own.out);
        const ToolRun bare = runTool(path);
        EXPECT_EQ(bare.exitCode, 2) << what;
        EXPECT_EQ(text(bare.err), "gatehold: missing argument: " + what + ' '
                                      + required(c.synopsis).toStdString() + " (see gatehold "
                                      + what + " --help)\n");
    }
}

TEST(ToolReference, PagesNameOnlyCommandsAndOptionsTheToolHas)
{
    const ToolRun help = runTool({"--help"});
    ASSERT_EQ(help.exitCode, 0) << text(help.err);
    std::set<QString> commands; // "create", "users", "users add"
    QByteArray everyHelp = help.out;
    for (const Listed &c : listedCommands(help.out)) {
        commands.insert(c.path);
        commands.insert(c.path.section(' ', 0, 0));
        everyHelp += runTool(c.path.split(' ') + QStringList{"--help"}).out;
    }
    QStringList pages = {GATEHOLD_SOURCE_DIR "/README.md"};
    const QDir docs(GATEHOLD_SOURCE_DIR "/docs");
    for (const QString &name : docs.entryList({"*.md"}, QDir::Files))
        pages += docs.filePath(name);
    ASSERT_TRUE(pages.contains(kPage)) << "no docs/tool.md";

    // "gatehold users add", "gatehold users disable|enable", "gatehold check":
    // a group is always named with one of its commands.
    const QRegularExpression named(
        QStringLiteral(R"((?<![-\w/])gatehold ([a-z][a-z-]*)(?: ([a-z|]+))?)"));
    const QRegularExpression option(QStringLiteral(R"((?<![\w-])--[a-z][a-z-]*)"));
    int seen = 0;
    for (const QString &page : pages) {
        const QString content = QString::fromUtf8(readFile(page));
        const std::string where = QDir(GATEHOLD_SOURCE_DIR).relativeFilePath(page).toStdString();
        for (const QRegularExpressionMatch &m : named.globalMatch(content)) {
            ++seen;
            const QString first = m.captured(1);
            EXPECT_TRUE(commands.contains(first)) << where << " names " << text(m.captured(0).toUtf8());
            const bool group = std::any_of(commands.begin(), commands.end(),
                                           [&](const QString &c) { return c.startsWith(first + ' '); });
            if (!group)
                continue;
            for (const QString &sub : m.captured(2).split('|'))
                EXPECT_TRUE(commands.contains(first + ' ' + sub))
                    << where << " names " << text(m.captured(0).toUtf8());
        }
        if (page != kPage)
            continue;
        for (const QRegularExpressionMatch &m : option.globalMatch(content)) {
            // The cheapest cost is for test suites, and no help offers it.
            if (m.captured(0) == "--test-only-weak-kdf")
                continue;
            EXPECT_TRUE(everyHelp.contains(m.captured(0).toUtf8()))
                << where << " names the option " << m.captured(0).toStdString()
                << ", which no help of the tool shows";
        }
    }
    EXPECT_GT(seen, 10);
}

} // namespace
} // namespace gatehold
