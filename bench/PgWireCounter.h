// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// Counts round trips to a PostgreSQL server where they happen: on the wire.
// A small relay stands between the clients and the server's Unix socket and
// reads the protocol's message headers as the bytes pass. Each request
// cycle of a client that does not pipeline ends with the server's
// ReadyForQuery ('Z'): after a simple Query, after the Sync that closes an
// extended-protocol exchange (Parse/Bind/Execute/Describe), and once after
// the start-up handshake. So the 'Z' messages are the round trips, whatever
// library call made them. The relay adds its own latency: count through
// it, time without it.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace gatehold::bench {

class PgWireCounter {
public:
    // Relays to the server listening on `serverSocketFile`; clients connect
    // to SocketDirectory() with the same port number.
    PgWireCounter(const std::string &serverSocketFile, int port);
    ~PgWireCounter();
    PgWireCounter(const PgWireCounter &) = delete;
    PgWireCounter &operator=(const PgWireCounter &) = delete;

    const std::string &SocketDirectory() const { return dir_; }

    // ReadyForQuery messages the server has sent, over all connections.
    std::int64_t RoundTrips() const { return roundTrips_.load(); }
    // Query and Sync messages the clients have sent: the requests that ask
    // for a ReadyForQuery.
    std::int64_t Requests() const { return requests_.load(); }
    // Times the server answered after the client had spoken: the waits a
    // client that does not pipeline sits through, the start-up's included.
    // A password login is more than one of them before its ReadyForQuery
    // (SCRAM-SHA-256: the start-up packet, then two SASL messages, each
    // answered), which RoundTrips() sees as one.
    std::int64_t Turns() const { return turns_.load(); }
    // Connections whose bytes could not be read (an encrypted one).
    std::int64_t Unreadable() const { return unreadable_.load(); }

private:
    void run();

    std::string serverSocket_;
    std::string dir_;
    std::string socket_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<std::int64_t> roundTrips_{0};
    std::atomic<std::int64_t> requests_{0};
    std::atomic<std::int64_t> unreadable_{0};
    std::atomic<std::int64_t> turns_{0};
    std::thread thread_;
};

} // namespace gatehold::bench
