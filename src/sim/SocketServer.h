// servosim's side of the "unix:PATH" transport: a listening Unix-domain
// socket that serves one client at a time. On accepting, it sends the line
// "HID VVVV PPPP PRODUCT\n"; after that each request is exactly 64 bytes from
// the client and each reply exactly 64 bytes back. Closing the connection is
// the adapter being unplugged.
#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "core/link/Report.h"
#include "sim/StdinLines.h"

namespace servoprog::sim {

class SocketServer {
public:
    // Refuses (std::runtime_error) a path that exists and is not a socket, or
    // a socket some other process is serving; a stale socket is replaced.
    explicit SocketServer(std::string path);
    ~SocketServer();
    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    void listen();         // creates the socket file; throws std::runtime_error
    void stopListening();  // drops the client, closes and removes the socket file
    bool listening() const { return listenFd_ >= 0; }
    bool hasClient() const { return clientFd_ >= 0; }
    void dropClient();
    unsigned clientsServed() const { return clientsServed_; }

    // The line sent to every client when it is accepted.
    void setHello(std::string line) { hello_ = std::move(line); }

    // Standard input as a command channel: whole lines are handed out by takeLines().
    void watchStandardInput() { commands_.watch(); }

    // Waits up to `timeout` for a client, a request, a command line or a
    // stop signal, and takes in whatever arrived.
    void waitOnce(std::chrono::milliseconds timeout);

    std::deque<link::Report>& requests() { return requests_; }
    std::vector<std::string> takeLines() { return commands_.take(); }
    // Writes one reply; on failure the client is dropped and false returned.
    bool sendReply(const link::Report& reply);

    // SIGINT, SIGTERM and SIGHUP end servosim cleanly (the socket file is removed).
    static void installStopSignals();
    static bool stopRequested();

private:
    void acceptClient();
    void readClient();

    std::string path_;
    std::string hello_;
    int listenFd_ = -1;
    int clientFd_ = -1;
    unsigned clientsServed_ = 0;
    std::vector<std::uint8_t> rx_;
    std::deque<link::Report> requests_;
    StdinLines commands_;
};

}  // namespace servoprog::sim
