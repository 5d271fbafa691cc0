/*
 * Starts a program with posix_spawn, with its standard input wired to a pipe whose write end the
 * object keeps, and tracks the child by pid. send writes to that pipe, and waitExit polls waitpid
 * and caches the exit code once the child is reaped. stop closes the pipe, sends SIGTERM, then
 * sends SIGKILL after the grace period. Once the child is reaped, pid_ becomes -1 and status_
 * holds the result; until then status_ stays -2.
 */
#include "sim/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace servoprog::sim {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args) {
    ::signal(SIGPIPE, SIG_IGN);
    int pipeFds[2];
    // Both ends are close-on-exec. The child gets the read end only as the dup2'd standard input,
    // and the write end never leaks into it, so closing our copy gives the child end of file.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);

    std::vector<std::string> argvStrings{program};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argvStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawn returns its error code instead of setting errno, hence strerror(rc) below.
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[0]);
    if (rc != 0) {
        ::close(pipeFds[1]);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
    }
    pid_ = pid;
    stdinFd_ = pipeFds[1];
}

ChildProcess::~ChildProcess() { stop(); }

bool ChildProcess::send(const std::string& text) {
    if (stdinFd_ < 0) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        const auto n = ::write(stdinFd_, text.data() + done, text.size() - done);
        // Retries on EINTR; short writes loop until every byte is written.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ChildProcess::running() { return waitExit(std::chrono::milliseconds(0)) == -2; }

int ChildProcess::waitExit(std::chrono::milliseconds timeout) {
    if (pid_ < 0) return status_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return status_;
        }
        if (r < 0 && errno != EINTR) {
            pid_ = -1;
            return status_ = -1;
        }
        if (std::chrono::steady_clock::now() >= deadline) return -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int ChildProcess::stop(std::chrono::milliseconds grace) {
    if (stdinFd_ >= 0) {
        ::close(stdinFd_);
        stdinFd_ = -1;
    }
    // Already reaped: no signal is sent and the cached status comes back.
    if (pid_ < 0) return status_;
    ::kill(pid_, SIGTERM);
    const int status = waitExit(grace);
    if (status != -2) return status;
    ::kill(pid_, SIGKILL);
    waitExit(std::chrono::milliseconds(2000));
    return status_ = -1;
}

bool ChildProcess::waitForSocket(const std::string& path, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace servoprog::sim
