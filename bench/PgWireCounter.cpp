// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "PgWireCounter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <list>
#include <stdexcept>
#include <vector>

namespace gatehold::bench {

namespace {

// The start-up protocol code and the two encryption request codes arrive in the second word of a
// message that has no type byte.
constexpr std::uint32_t kProtocol3 = 196608;       // 3.0 start-up packet
constexpr std::uint32_t kSslRequest = 80877103;    // answered by one byte
constexpr std::uint32_t kGssEncRequest = 80877104; // answered by one byte
// Passed as `code` for a bare byte; typed messages are always reported with code 0.
constexpr std::uint32_t kBare = 0xffffffff;

// Reads four bytes as a big-endian number: 00 00 00 08 gives 8.
std::uint32_t bigEndian32(const unsigned char *p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8
           | std::uint32_t(p[3]);
}

sockaddr_un address(const std::string &path)
{
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // `sun_path` must also hold the terminating NUL, hence `>=`, and the copy takes `size() + 1`
    // bytes.
    if (path.size() >= sizeof a.sun_path)
        throw std::runtime_error("socket path too long: " + path);
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    return a;
}

// Message boundaries in one direction of a connection. A client starts with
// messages that have no type byte (the start-up packet, and before it an
// encryption request, whose answer is one bare byte); after that every
// message is a type byte and a length that counts itself.
class Stream {
public:
    // The client's stream starts untyped and the server's is typed from its first byte.
    explicit Stream(bool typed) : typed_(typed) {}

    // `onMessage(type, code)` for each message as its header passes: type 0
    // for a message without one, `code` its first word then; for a bare
    // byte, that byte and kBare. Reading stops when it returns false.
    void feed(const unsigned char *p, std::size_t n,
              const std::function<bool(char type, std::uint32_t code)> &onMessage)
    {
        while (n > 0) {
            // Bare bytes come first: the answer to an encryption request is one byte with no
            // header.
            if (bareBytes_ > 0) {
                --bareBytes_, --n;
                if (!onMessage(char(*p++), kBare))
                    return;
                continue;
            }
            // Only headers matter, so bodies are passed over unread, across as many calls as they
            // span.
            if (remaining_ > 0) {
                const std::size_t skip = std::min<std::size_t>(remaining_, n);
                remaining_ -= skip, p += skip, n -= skip;
                continue;
            }
            // A typed header is the type byte and the length (5 bytes); an untyped one is the
            // length and the code (8 bytes).
            const std::size_t need = typed_ ? 5 : 8;
            // A header can be split across reads; `have_` keeps the partial count until the next
            // call.
            while (have_ < need && n > 0)
                header_[have_++] = *p++, --n;
            if (have_ < need)
                return;
            have_ = 0;
            if (typed_) {
                // The length counts itself but not the type byte: a 'Z' of length 5 leaves 1 body
                // byte to skip.
                remaining_ = bigEndian32(header_ + 1) - 4;
                if (!onMessage(char(header_[0]), 0))
                    return;
            } else {
                // Here the length counts the whole 8-byte header: an encryption request of length
                // 8 leaves 0.
                remaining_ = bigEndian32(header_) - 8;
                const std::uint32_t code = bigEndian32(header_ + 4);
                // Only the start-up packet switches to typed messages, so the packet that follows
                // an encryption request is still read untyped.
                if (code == kProtocol3)
                    typed_ = true;
                if (!onMessage(0, code))
                    return;
            }
        }
    }

    // Each call makes the next unparsed byte of this stream one bare byte.
    void expectBareByte() { ++bareBytes_; }

private:
    bool typed_;
    unsigned char header_[8] = {};
    std::size_t have_ = 0;
    std::uint32_t remaining_ = 0;
    int bareBytes_ = 0;
};

// One relayed client with its own server connection. Once `readable` is false, bytes are still
// passed on but no longer parsed.
struct Connection {
    int client = -1;
    int server = -1;
    Stream fromClient{false};
    Stream fromServer{true};
    bool readable = true;
    bool clientSpoke = false; // since the server last sent anything
};

// MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE. The loop covers partial
// sends, and a return of 0 or an error gives false.
bool writeAll(int fd, const unsigned char *p, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w, n -= std::size_t(w);
    }
    return true;
}

} // namespace

// `mkdtemp` makes a fresh directory. The socket's `.s.PGSQL.<port>` name is the one libpq looks
// for in a host directory.
PgWireCounter::PgWireCounter(const std::string &serverSocketFile, int port)
    : serverSocket_(serverSocketFile)
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "gatehold-wire-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a directory for the relay's socket");
    dir_ = pattern;
    socket_ = dir_ + "/.s.PGSQL." + std::to_string(port);
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un a = address(socket_);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0
        || ::listen(listener_, 16) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
        // `errno` is read before `close` or `remove_all` can change it.
        const std::string why = std::strerror(errno);
        if (listener_ >= 0)
            ::close(listener_);
        std::filesystem::remove_all(dir_);
        throw std::runtime_error("cannot listen on " + socket_ + ": " + why);
    }
    // The thread starts only once everything it polls exists.
    thread_ = std::thread([this] { run(); });
}

PgWireCounter::~PgWireCounter()
{
    // One byte on the wake pipe ends `run`'s poll loop. The join comes before closing the
    // descriptors that the thread polls.
    const char stop = 'x';
    [[maybe_unused]] const ssize_t ignored = ::write(wake_[1], &stop, 1);
    thread_.join();
    ::close(wake_[0]);
    ::close(wake_[1]);
    ::close(listener_);
    // The non-throwing overload keeps the destructor from throwing.
    std::error_code ignoredError;
    std::filesystem::remove_all(dir_, ignoredError);
}

void PgWireCounter::run()
{
    // `drop` closes both ends and returns the element after the erased one.
    std::list<Connection> connections;
    const auto drop = [&](std::list<Connection>::iterator c) {
        ::close(c->client);
        ::close(c->server);
        return connections.erase(c);
    };
    for (;;) {
        // Rebuilt on each pass: the wake pipe, the listener, then one client and server pair per
        // connection, in list order.
        std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const Connection &c : connections) {
            fds.push_back({c.client, POLLIN, 0});
            fds.push_back({c.server, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Any event on the wake pipe, a hang-up included, stops the relay.
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_un a = address(serverSocket_);
            // If the server cannot be reached, the client is closed at once.
            if (client >= 0 && server >= 0
                && ::connect(server, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0) {
                connections.push_back({client, server});
            } else {
                if (client >= 0)
                    ::close(client);
                if (server >= 0)
                    ::close(server);
            }
        }
        std::size_t at = 2;
        // `at` is bounded by `fds`, so a connection accepted during this pass waits for the next
        // poll.
        for (auto c = connections.begin(); c != connections.end() && at < fds.size(); at += 2) {
            bool open = true;
            for (const bool fromClient : {true, false}) {
                const pollfd &p = fds[at + (fromClient ? 0 : 1)];
                // A hang-up or error still reaches `recv`, which then reports the end of the
                // connection.
                if (!open || !(p.revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                unsigned char buffer[65536];
                const ssize_t n = ::recv(p.fd, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    // 0 means the peer closed. EINTR keeps the connection, and its data stays for
                    // the next poll.
                    open = n < 0 && errno == EINTR;
                    continue;
                }
                // Counted before the bytes go on, so that a client that has
                // its answer sees the count that includes it.
                if (fromClient)
                    c->clientSpoke = true;
                else if (c->clientSpoke)
                    c->clientSpoke = false, ++turns_;
                // Several server chunks after one client message count as one turn: a start-up
                // packet answered in two reads is 1.
                if (c->readable && fromClient) {
                    c->fromClient.feed(buffer, std::size_t(n), [&](char type, std::uint32_t code) {
                        // On the client's stream, 'Q' is a simple Query and 'S' a Sync.
                        if (type == 'Q' || type == 'S')
                            ++requests_;
                        if (type == 0 && (code == kSslRequest || code == kGssEncRequest))
                            c->fromServer.expectBareByte();
                        return true;
                    });
                } else if (c->readable) {
                    c->fromServer.feed(buffer, std::size_t(n), [&](char type, std::uint32_t code) {
                        // A bare 'N' refuses encryption and parsing goes on. Any other bare byte
                        // accepts it.
                        if (code == kBare && type != 'N') {
                            // Encryption accepted: nothing further can be read.
                            c->readable = false;
                            ++unreadable_;
                            // Returning false stops this buffer's parsing, but the bytes are still
                            // passed on below.
                            return false;
                        }
                        if (type == 'Z' && code != kBare)
                            ++roundTrips_;
                        return true;
                    });
                }
                // Every received byte is passed on, parsed or not, and a failed write ends the
                // connection.
                open = writeAll(fromClient ? c->server : c->client, buffer, std::size_t(n));
            }
            c = open ? std::next(c) : drop(c);
        }
    }
    // Once the loop stops, the connections still open are closed.
    while (!connections.empty())
        drop(connections.begin());
}

} // namespace gatehold::bench
