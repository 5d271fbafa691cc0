/*
 * Serves one simulated adapter over a Unix stream socket, one client at a time. waitOnce() polls
 * four things: the listening socket (only while no client is connected), the client, the command
 * source, and a pipe that the stop-signal handler writes to. It then reads client bytes into whole
 * request reports, accepts a client and sends its hello line, or reads commands. Replies go out
 * through sendReply with a 5-second bound, and a failed or overdue send drops the client. The
 * constructor refuses a path that holds a non-socket or a live server, and it removes a leftover
 * socket.
 */
#include "sim/SocketServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace servoprog::sim {
namespace {

// Both ends stay -1 until installStopSignals(). poll ignores a negative fd, so waitOnce works
// without them.
int stopPipe[2] = {-1, -1};
volatile sig_atomic_t stopFlag = 0;

// Does only async-signal-safe work: it sets a sig_atomic_t and writes one byte to wake a poll in
// progress.
void onStopSignal(int) {
    stopFlag = 1;
    if (stopPipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] auto n = ::write(stopPipe[1], &byte, 1);
    }
}

std::runtime_error systemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

sockaddr_un addressOf(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path and its terminating NUL must fit in sun_path.
    if (path.empty() || path.size() >= sizeof(addr.sun_path))
        throw std::runtime_error("socket path '" + path + "' is empty or too long");
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return addr;
}

void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// True when some process accepts connections at `path`.
bool someoneListens(const std::string& path) {
    // A probe connection: if it fails, the socket at the path is taken to be left over from an
    // earlier run.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const auto addr = addressOf(path);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

constexpr auto kReplyWriteTimeout = std::chrono::seconds(5);

}  // namespace

SocketServer::SocketServer(std::string path) : path_(std::move(path)) {
    addressOf(path_);  // checks the length
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) throw std::runtime_error("refusing to replace '" + path_ + "': it is not a socket");
        if (someoneListens(path_)) throw std::runtime_error("'" + path_ + "' is already being served");
        ::unlink(path_.c_str());  // left behind by an earlier run
    }
}

SocketServer::~SocketServer() { stopListening(); }

void SocketServer::listen() {
    if (listenFd_ >= 0) return;
    const auto addr = addressOf(path_);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw systemError("socket");
    // bind creates the socket file and fails if anything already exists at the path.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        auto error = systemError("cannot bind " + path_);
        ::close(fd);
        throw error;
    }
    if (::listen(fd, 4) != 0) {
        auto error = systemError("cannot listen on " + path_);
        ::close(fd);
        ::unlink(path_.c_str());
        throw error;
    }
    // Non-blocking, so accept4 in waitOnce returns at once when the pending connection is gone.
    setNonBlocking(fd);
    listenFd_ = fd;
}

void SocketServer::stopListening() {
    dropClient();
    if (listenFd_ < 0) return;
    ::close(listenFd_);
    listenFd_ = -1;
    // Remove only what we made: a socket still at the path.
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(path_.c_str());
}

void SocketServer::dropClient() {
    if (clientFd_ < 0) return;
    ::close(clientFd_);
    clientFd_ = -1;
    // Partial bytes and requests not yet taken are dropped, so the next client starts fresh.
    rx_.clear();
    requests_.clear();
}

void SocketServer::acceptClient() {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    // A failed accept is ignored, and the server keeps listening.
    if (fd < 0) return;
    clientFd_ = fd;
    ++clientsServed_;
    const std::vector<std::uint8_t> hello(hello_.begin(), hello_.end());
    // The hello line is short; write it like a reply, with the same bound.
    std::size_t sent = 0;
    const auto deadline = std::chrono::steady_clock::now() + kReplyWriteTimeout;
    while (sent < hello.size()) {
        const auto n = ::send(fd, hello.data() + sent, hello.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) &&
                   std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 50);
        } else {
            dropClient();
            return;
        }
    }
}

void SocketServer::readClient() {
    std::uint8_t buffer[512];
    for (;;) {
        // Reads until EAGAIN because the socket is non-blocking. A return of 0 means end of
        // stream.
        const auto n = ::recv(clientFd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            rx_.insert(rx_.end(), buffer, buffer + n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // End of stream or an error: the tool let go of the adapter.
        dropClient();
        return;
    }
    // Only whole reports become requests. With one and a half reports buffered, one request is
    // queued and the half waits for more bytes.
    while (rx_.size() >= link::kReportSize) {
        link::Report r{};
        std::copy_n(rx_.begin(), link::kReportSize, r.begin());
        rx_.erase(rx_.begin(), rx_.begin() + link::kReportSize);
        requests_.push_back(r);
    }
}

void SocketServer::waitOnce(std::chrono::milliseconds timeout) {
    enum { kListen, kClient, kStdin, kStop, kCount };
    pollfd fds[kCount];
    // While a client is connected the listening fd is -1, so new connections wait in the backlog
    // of 4.
    fds[kListen] = {clientFd_ < 0 ? listenFd_ : -1, POLLIN, 0};  // one client at a time
    fds[kClient] = {clientFd_, POLLIN, 0};
    fds[kStdin] = {commands_.pollFd(), POLLIN, 0};
    fds[kStop] = {stopPipe[0], POLLIN, 0};
    // A negative timeout is clamped to 0, so poll only checks readiness and returns at once.
    const int n = ::poll(fds, kCount, static_cast<int>(std::max<long long>(0, timeout.count())));
    // The stop pipe is not handled here; callers check stopRequested().
    if (n <= 0) return;  // timeout or EINTR
    // Any event counts, including POLLHUP and POLLERR, so readClient sees end of stream or an
    // error and drops the client.
    if (fds[kClient].fd >= 0 && fds[kClient].revents != 0) readClient();
    // The listening fd was polled only while no client was connected, so a client accepted here
    // never replaces another.
    if (fds[kListen].fd >= 0 && (fds[kListen].revents & POLLIN)) acceptClient();
    if (fds[kStdin].fd >= 0 && fds[kStdin].revents != 0) commands_.read();
}

bool SocketServer::sendReply(const link::Report& reply) {
    if (clientFd_ < 0) return false;
    std::size_t sent = 0;
    const auto deadline = std::chrono::steady_clock::now() + kReplyWriteTimeout;
    while (sent < reply.size()) {
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; the send returns an error
        // instead.
        const auto n = ::send(clientFd_, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) &&
            std::chrono::steady_clock::now() < deadline) {
            pollfd p{clientFd_, POLLOUT, 0};
            ::poll(&p, 1, 50);
            continue;
        }
        dropClient();
        return false;
    }
    return true;
}

void SocketServer::installStopSignals() {
    // The pipe is created only once, so a second call just installs the handlers again. O_NONBLOCK
    // keeps the handler's write from blocking when the pipe is full.
    if (stopPipe[0] < 0 && ::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) throw systemError("pipe");
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    // SIGPIPE is ignored process-wide as well, on top of MSG_NOSIGNAL on each send.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
}

bool SocketServer::stopRequested() { return stopFlag != 0; }

}  // namespace servoprog::sim
