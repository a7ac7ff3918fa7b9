// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Passwords.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace gatehold::tool {

namespace {

// What the terminal was before echo went off, for the signal handler: a
// password prompt left behind by Ctrl-C must not leave the shell mute.
termios savedTerminal;

constexpr int kRestoringSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void restoreAndRaise(int signal)
{
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

class EchoOff {
public:
    EchoOff()
    {
        if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0)
            throw std::runtime_error("cannot read the terminal settings");
        struct sigaction restore = {};
        restore.sa_handler = restoreAndRaise;
        sigemptyset(&restore.sa_mask);
        for (std::size_t i = 0; i < std::size(kRestoringSignals); ++i)
            sigaction(kRestoringSignals[i], &restore, &previous_[i]);
        termios silent = savedTerminal;
        silent.c_lflag &= ~tcflag_t(ECHO);
        silent.c_lflag |= ICANON | ECHONL;
        // TCSAFLUSH drops what was typed before the prompt, as it was echoed.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    ~EchoOff()
    {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
        for (std::size_t i = 0; i < std::size(kRestoringSignals); ++i)
            sigaction(kRestoringSignals[i], &previous_[i], nullptr);
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

private:
    struct sigaction previous_[std::size(kRestoringSignals)];
};

// One line of `in` without its newline; false when the input ends before
// any byte. Reading stops one byte past the longest password, so that an
// endless input (/dev/zero) is refused without being read to its end.
bool readLine(std::FILE *in, std::string &line)
{
    line.clear();
    int c = EOF;
    while (line.size() <= kMaxPasswordBytes && (c = std::getc(in)) != EOF && c != '\n')
        line += static_cast<char>(c);
    return c == '\n' || !line.empty();
}

bool readLine(std::string &line)
{
    return readLine(stdin, line);
}

// A password is text: a NUL byte would cut it short wherever it goes as a C
// string (a server's login among them), and set another password than typed.
void refuseNul(const std::string &password, const std::string &where)
{
    if (password.find('\0') != std::string::npos)
        throw std::runtime_error(where + "a password holds a NUL byte, which no password may");
}

// `what` names the password in a message, as its prompt does: several may
// be read one after the other.
std::string readPassword(std::string_view what)
{
    std::string password;
    if (!readLine(password))
        throw std::runtime_error((StdinIsTerminal() ? "no password given ("
                                                    : "no password on standard input (")
                                 + std::string(what) + ")");
    if (password.size() > kMaxPasswordBytes)
        throw std::runtime_error("a password is at most " + std::to_string(kMaxPasswordBytes)
                                 + " bytes");
    refuseNul(password, "");
    return password;
}

void prompt(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

} // namespace

std::string ReadPasswordFile(std::string_view option, std::string_view file)
{
    const std::string name(file);
    std::string line;
    if (name == "-") {
        if (!readLine(line))
            throw std::runtime_error(std::string(option) + ": no password on standard input");
    } else {
        // Without blocking: a FIFO that no program writes is refused at once
        // rather than waited on for ever.
        const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat status = {};
        if (fd < 0 || ::fstat(fd, &status) != 0) {
            const int error = errno;
            if (fd >= 0)
                ::close(fd);
            throw std::runtime_error(std::string(option) + ": cannot read '" + name
                                     + "': " + std::strerror(error));
        }
        // Once open, a FIFO is read as any file: a program that writes it is
        // waited for, and with none a read ends at once.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        std::FILE *in = ::fdopen(fd, "rb");
        if (!in) {
            ::close(fd);
            throw std::runtime_error(std::string(option) + ": cannot read '" + name + "'");
        }
        const bool read = readLine(in, line);
        const bool failed = std::ferror(in);
        std::fclose(in);
        if (failed)
            throw std::runtime_error(std::string(option) + ": cannot read '" + name + "'");
        if (!read && S_ISFIFO(status.st_mode))
            throw std::runtime_error(std::string(option) + ": '" + name
                                     + "' is a FIFO that no program writes");
    }
    // A file written on Windows ends its lines in CR LF.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() > kMaxPasswordBytes)
        throw std::runtime_error(std::string(option) + ": a password is at most "
                                 + std::to_string(kMaxPasswordBytes) + " bytes");
    refuseNul(line, std::string(option) + ": ");
    return line;
}

void WarnSecretOnCommandLine(std::string_view option)
{
    if (std::getenv("GATEHOLD_NO_PASSWORD_WARNING"))
        return;
    const std::string text = "gatehold: warning: " + std::string(option)
                             + " on the command line is visible to other local users (/proc/"
                             + std::to_string(::getpid()) + "/cmdline); use " + std::string(option)
                             + std::string(kFileSuffix) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
}

bool StdinIsTerminal()
{
    return isatty(STDIN_FILENO) == 1;
}

std::string AskPassword(std::string_view text, bool confirm, std::string_view emptyRefused)
{
    // "Password for bob: " names "password for bob".
    std::string what(text.substr(0, text.find_last_not_of(": ") + 1));
    if (!what.empty())
        what[0] = char(std::tolower(static_cast<unsigned char>(what[0])));
    const auto refuseEmpty = [&](const std::string &password) {
        if (password.empty() && !emptyRefused.empty())
            throw std::runtime_error(std::string(emptyRefused));
    };
    if (!StdinIsTerminal()) {
        std::string password = readPassword(what);
        refuseEmpty(password);
        return password;
    }
    const EchoOff silence;
    prompt(text);
    const std::string password = readPassword(what);
    refuseEmpty(password);
    if (confirm) {
        prompt("Again: ");
        if (readPassword(what) != password)
            throw std::runtime_error("the passwords do not match");
    }
    return password;
}

} // namespace gatehold::tool
