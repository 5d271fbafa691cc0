// Runs another program (servosim) for tests and benchmarks: its standard input
// is a pipe we write commands into; it is stopped with SIGTERM when the object goes.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace servoprog::sim {

class ChildProcess {
public:
    // Starts `program` with `args`. Throws std::runtime_error if it cannot be started.
    ChildProcess(const std::string& program, const std::vector<std::string>& args);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Writes `text` to the child's standard input.
    bool send(const std::string& text);
    // Sends SIGTERM and waits up to `grace` (then SIGKILL). Returns the exit
    // status, or -1 when it had to be killed or was killed by a signal.
    int stop(std::chrono::milliseconds grace = std::chrono::milliseconds(3000));
    // Waits up to `timeout` for the child to end by itself; nullopt-like -2 if it still runs.
    int waitExit(std::chrono::milliseconds timeout);
    bool running();

    // Waits until `path` exists as a socket, or `timeout` passes.
    static bool waitForSocket(const std::string& path, std::chrono::milliseconds timeout);

private:
    int pid_ = -1;
    int stdinFd_ = -1;
    int status_ = -2;
};

}  // namespace servoprog::sim
