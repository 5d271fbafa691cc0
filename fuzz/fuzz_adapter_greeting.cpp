// The adapter's greeting on the "unix:PATH" transport: the line a device model
// sends right after it accepts, "HID VVVV PPPP PRODUCT". The input is what the
// device sends before it closes the connection; the real transport reads it
// through a real Unix-domain socket (this target is POSIX only).
//
// Held properties: an adapter arrives exactly when the first line is a sound
// greeting (checked against the line itself), with the line's IDs and product
// string; whatever follows the line never makes it arrive otherwise.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "FuzzCheck.h"
#include "ScratchFolder.h"
#include "devices/DeviceFactory.h"
#include "core/link/Transport.h"

using namespace servoprog;

namespace {

// The transport reads at most this much of a greeting before giving up on it;
// a line ending later may or may not be read, depending on how it arrives.
constexpr std::size_t kSurelyRead = 512;

struct Listener {
    fuzz::ScratchFolder scratch;
    std::string path = (scratch / "adapter.sock").string();
    int fd = -1;

    Listener() {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        FUZZ_CHECK(fd >= 0 && path.size() < sizeof addr.sun_path, "a listening socket can be made");
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        FUZZ_CHECK(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd, 4) == 0,
                   "the listening socket can be bound");
    }
    ~Listener() { ::close(fd); }

    // Closes connections nobody took (a run's last pump may have connected again).
    void dropWaiting() const {
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, 0) > 0) {
            const int client = ::accept(fd, nullptr, nullptr);
            if (client < 0) return;
            ::close(client);
        }
    }

    // Accepts one client, sends it `bytes` and hangs up, as a device that greets and goes.
    void serve(std::string_view bytes) const {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) return;
        const int client = ::accept(fd, nullptr, nullptr);
        if (client < 0) return;
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const auto n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        ::close(client);
    }
};

const Listener& listener() {
    static const Listener l;
    return l;
}

struct Arrivals final : link::DeviceListener {
    std::optional<link::DeviceInfo> arrived;
    void deviceArrived(const link::DeviceInfo& device) override { arrived = device; }
    void deviceUnplugged(const link::DeviceInfo&) override {}
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::uint16_t> hex4(std::string_view s) {
    unsigned value = 0;
    for (char c : s) {
        if (hexDigit(c) < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(hexDigit(c));
    }
    return static_cast<std::uint16_t>(value);
}

// What a sound greeting line says, or nullopt.
std::optional<link::DeviceInfo> greetingOf(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() < 13 || line.substr(0, 4) != "HID " || line[8] != ' ') return std::nullopt;
    if (line.size() > 13 && line[13] != ' ') return std::nullopt;
    const auto vendor = hex4(line.substr(4, 4)), product = hex4(line.substr(9, 4));
    if (!vendor || !product) return std::nullopt;
    link::DeviceInfo info;
    info.vendorId = *vendor;
    info.productId = *product;
    if (line.size() > 13) info.product = std::string(line.substr(14));
    return info;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Listener& server = listener();

    devices::DeviceOptions options;
    options.timeoutMs = 200;
    const auto devices = devices::makeDeviceController("unix:" + server.path, options);
    Arrivals arrivals;
    devices->setListener(&arrivals);

    server.dropWaiting();
    std::thread device([&] { server.serve(bytes); });
    devices->pump();  // connects, and reads what has come
    device.join();
    // The device has sent everything and hung up: this pump reads the rest of
    // the greeting if the first did not (or, throttled, does nothing).
    if (!arrivals.arrived) devices->pump();
    devices->setListener(nullptr);

    const std::size_t newline = bytes.find('\n');
    const auto expected = newline == std::string_view::npos ? std::nullopt : greetingOf(bytes.substr(0, newline));
    if (expected && newline < kSurelyRead) FUZZ_CHECK(arrivals.arrived.has_value(), "a sound greeting brings the adapter");
    if (!arrivals.arrived) return 0;
    FUZZ_CHECK(expected.has_value(), "only a sound greeting brings an adapter");
    FUZZ_CHECK(arrivals.arrived->vendorId == expected->vendorId && arrivals.arrived->productId == expected->productId,
               "the adapter has the greeting's IDs");
    FUZZ_CHECK(arrivals.arrived->product == expected->product, "the adapter has the greeting's product string");
    return 0;
}
