#include "core/link/transports/UnixSocketTransport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0  // platforms without it use SO_NOSIGPIPE on the socket
#endif

namespace servoprog::link {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t kMaxHelloLength = 512;
constexpr auto kHelloGrace = std::chrono::milliseconds(20);  // how long pump() waits for the line after connecting

int msLeft(SteadyClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// "HID 0471 13AA Servo Programmer 1.1" -> DeviceInfo; nullopt if malformed.
std::optional<DeviceInfo> parseHello(const std::string& line, const std::string& key) {
    auto hex4 = [](std::string_view s, std::uint16_t& out) {
        const char* end = s.data() + s.size();
        if (s.size() != 4) return false;
        const auto [ptr, ec] = std::from_chars(s.data(), end, out, 16);
        return ec == std::errc() && ptr == end;
    };
    std::string_view s(line);
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    if (s.size() < 13 || s.substr(0, 4) != "HID " || s[8] != ' ') return std::nullopt;
    DeviceInfo info;
    info.key = key;
    if (!hex4(s.substr(4, 4), info.vendorId) || !hex4(s.substr(9, 4), info.productId)) return std::nullopt;
    if (s.size() > 13) {
        if (s[13] != ' ') return std::nullopt;
        info.product = std::string(s.substr(14));
    }
    return info;
}

class UnixSocketDevice final : public HidDevice {
public:
    UnixSocketDevice(int fd, DeviceInfo info, unsigned timeoutMs, std::vector<std::uint8_t> early)
        : fd_(fd), info_(std::move(info)), timeoutMs_(timeoutMs), rx_(std::move(early)) {}
    ~UnixSocketDevice() override { ::close(fd_); }

    bool writeReport(const Report& report) override {
        if (gone_) return false;
        // A reply that came after its read gave up would otherwise answer this request.
        if (pending_ == 0) drainStale();
        if (gone_) return false;
        const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs_);
        std::size_t sent = 0;
        while (sent < report.size()) {
            const auto n = ::send(fd_, report.data() + sent, report.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd p{fd_, POLLOUT, 0};
                if (msLeft(deadline) == 0 || ::poll(&p, 1, msLeft(deadline)) == 0) return false;
            } else {
                gone_ = true;  // EPIPE, ECONNRESET: the device closed its end
                return false;
            }
        }
        ++pending_;
        return true;
    }

    bool readReport(Report& report) override {
        if (pending_ > 0) --pending_;
        const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs_);
        while (rx_.size() < report.size()) {
            if (gone_) return false;
            pollfd p{fd_, POLLIN, 0};
            const int ready = ::poll(&p, 1, msLeft(deadline));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return false;  // the device stopped answering
            receiveAvailable();            // a reply followed by a close still counts
        }
        std::copy_n(rx_.begin(), report.size(), report.begin());
        rx_.erase(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(report.size()));
        return true;
    }

    const DeviceInfo& info() const override { return info_; }

    // Called by pump() between exchanges: true once the device has closed the connection.
    bool closedByDevice() {
        if (!gone_ && pending_ == 0) drainStale();
        if (!gone_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR))) gone_ = true;
        }
        return gone_;
    }

private:
    // Takes in whatever has arrived without waiting; notes the end of the stream.
    void receiveAvailable() {
        std::uint8_t buffer[256];
        for (;;) {
            const auto n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n > 0) {
                std::size_t skip = std::min(discard_, static_cast<std::size_t>(n));
                discard_ -= skip;
                rx_.insert(rx_.end(), buffer + skip, buffer + n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            gone_ = true;
            return;
        }
    }

    // Drops every input report nobody waits for, including the rest of one
    // that has only partly arrived.
    void drainStale() {
        receiveAvailable();
        const std::size_t partial = rx_.size() % kReportSize;
        if (partial != 0) discard_ += kReportSize - partial;
        rx_.clear();
    }

    int fd_;
    DeviceInfo info_;
    unsigned timeoutMs_;
    std::vector<std::uint8_t> rx_;
    std::size_t discard_ = 0;   // bytes of a stale report still to come
    unsigned pending_ = 0;      // requests written whose reply has not been read
    bool gone_ = false;
};

class UnixSocketController final : public DeviceController {
public:
    UnixSocketController(std::string path, unsigned timeoutMs) : path_(std::move(path)), timeoutMs_(timeoutMs) {
        if (path_.empty() || path_.size() >= sizeof(sockaddr_un::sun_path))
            throw std::invalid_argument("unix socket path '" + path_ + "' is empty or too long");
    }
    ~UnixSocketController() override { closeAttempt(); }

    void pump() override {
        if (live_ && live_->closedByDevice()) {
            const DeviceInfo info = live_->info();
            if (liveCheckedOut_) dead_.push_back(std::move(live_));
            live_.reset();
            liveCheckedOut_ = false;
            if (listener() != nullptr) listener()->deviceUnplugged(info);
        }
        if (!live_ && advanceConnection() && listener() != nullptr) listener()->deviceArrived(live_->info());
    }

    HidDevice* checkOutById(std::uint16_t vendorId, std::uint16_t productId) override {
        if (!live_ || liveCheckedOut_ || live_->closedByDevice()) return nullptr;
        if (live_->info().vendorId != vendorId || live_->info().productId != productId) return nullptr;
        liveCheckedOut_ = true;
        return live_.get();
    }

    HidDevice* checkOutByKey(const std::string& key) override {
        if (!live_ || live_->info().key != key) return nullptr;
        return checkOutById(live_->info().vendorId, live_->info().productId);
    }

    // The one device behind the socket, when it greets (connecting now if need be).
    std::vector<AdapterSighting> sightAdapters() override {
        if (!live_) advanceConnection();
        if (!live_ || live_->closedByDevice()) return {};
        const auto& info = live_->info();
        if (info.vendorId != kAdapterVendorId || info.productId != kAdapterProductId) return {};
        return {{info, liveCheckedOut_ ? AdapterSighting::Access::InUse : AdapterSighting::Access::Free}};
    }

    void release(HidDevice* device) override {
        if (device != nullptr && device == live_.get()) {
            // Closing our end lets the device model take its next client; we
            // connect again on a later pump().
            live_.reset();
            liveCheckedOut_ = false;
            return;
        }
        std::erase_if(dead_, [device](const auto& d) { return d.get() == device; });
    }

    unsigned pumpIntervalMs() const override { return kUnixPumpMs; }

private:
    // Moves a connection attempt on without blocking for long. True when a
    // device has just become present.
    bool advanceConnection() {
        const auto now = SteadyClock::now();
        if (fd_ < 0) {
            if (now - lastAttempt_ < std::chrono::milliseconds(kUnixRetryMs)) return false;
            lastAttempt_ = now;
            if (!startConnect()) return false;
        }
        if (connecting_) {
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, 0) <= 0) return false;
            int error = 0;
            socklen_t len = sizeof error;
            if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) {
                closeAttempt();
                return false;
            }
            connecting_ = false;
            helloDeadline_ = SteadyClock::now() + std::chrono::milliseconds(timeoutMs_);
        }
        return readHello();
    }

    bool startConnect() {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return false;
#ifdef SO_NOSIGPIPE
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path_.c_str(), path_.size() + 1);
        hello_.clear();
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
            connecting_ = false;
            helloDeadline_ = SteadyClock::now() + std::chrono::milliseconds(timeoutMs_);
            return true;
        }
        if (errno == EINPROGRESS || errno == EINTR) {
            connecting_ = true;
            return true;
        }
        closeAttempt();  // nobody listens (ENOENT, ECONNREFUSED) or the backlog is full (EAGAIN)
        return false;
    }

    bool readHello() {
        // The device greets at once; give it a moment so the arrival comes in this pump.
        const auto graceEnd = SteadyClock::now() + kHelloGrace;
        for (;;) {
            char buffer[256];
            const auto n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n > 0) {
                hello_.append(buffer, static_cast<std::size_t>(n));
                const auto nl = hello_.find('\n');
                if (nl != std::string::npos) return finishHello(nl);
                if (hello_.size() > kMaxHelloLength) break;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) break;  // closed before greeting
            if (SteadyClock::now() >= helloDeadline_) break;                  // a listener that never greets
            const int wait = std::min(msLeft(graceEnd), msLeft(helloDeadline_));
            if (wait == 0) return false;  // keep the connection; look again next pump
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, wait);
        }
        closeAttempt();
        return false;
    }

    bool finishHello(std::size_t newline) {
        auto info = parseHello(hello_.substr(0, newline), "unix:" + path_);
        if (!info) {
            closeAttempt();
            return false;
        }
        std::vector<std::uint8_t> early(hello_.begin() + static_cast<std::ptrdiff_t>(newline + 1), hello_.end());
        live_ = std::make_unique<UnixSocketDevice>(fd_, std::move(*info), timeoutMs_, std::move(early));
        fd_ = -1;
        hello_.clear();
        return true;
    }

    void closeAttempt() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        connecting_ = false;
        hello_.clear();
    }

    std::string path_;
    unsigned timeoutMs_;
    int fd_ = -1;  // a connection not yet greeted
    bool connecting_ = false;
    std::string hello_;
    SteadyClock::time_point lastAttempt_{};
    SteadyClock::time_point helloDeadline_{};
    std::unique_ptr<UnixSocketDevice> live_;
    bool liveCheckedOut_ = false;
    std::vector<std::unique_ptr<UnixSocketDevice>> dead_;  // unplugged but not yet released
};

}  // namespace

std::unique_ptr<DeviceController> makeUnixSocketController(std::string path, unsigned timeoutMs) {
    return std::make_unique<UnixSocketController>(std::move(path), timeoutMs);
}

}  // namespace servoprog::link
