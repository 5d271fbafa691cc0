#include "sim/UhidServer.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace servoprog::sim {
namespace {

// One vendor-defined application collection holding report 4: 63 data bytes
// in, 63 out. hid-generic binds to it and makes no input device, only hidraw.
constexpr std::uint8_t kReportDescriptor[] = {
    0x06, 0x00, 0xFF,        // Usage Page (vendor defined 0xFF00)
    0x09, 0x01,              // Usage (1)
    0xA1, 0x01,              // Collection (Application)
    0x85, link::kReportId,   //   Report ID (4)
    0x15, 0x00,              //   Logical Minimum (0)
    0x26, 0xFF, 0x00,        //   Logical Maximum (255)
    0x75, 0x08,              //   Report Size (8 bits)
    0x95, link::kReportSize - 1,  //   Report Count (63)
    0x09, 0x02,              //   Usage (2)
    0x81, 0x02,              //   Input (Data, Variable, Absolute)
    0x09, 0x03,              //   Usage (3)
    0x91, 0x02,              //   Output (Data, Variable, Absolute)
    0xC0,                    // End Collection
};
static_assert(sizeof kReportDescriptor <= HID_MAX_DESCRIPTOR_SIZE);

std::runtime_error systemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

bool writeEvent(int fd, const uhid_event& event) {
    for (;;) {
        const auto n = ::write(fd, &event, sizeof event);
        if (n == static_cast<ssize_t>(sizeof event)) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

template <std::size_t N>
void copyText(std::uint8_t (&field)[N], const std::string& text) {
    const auto n = std::min(text.size(), N - 1);  // keeps the terminating zero
    std::memcpy(field, text.data(), n);
}

}  // namespace

UhidServer::UhidServer(UhidIdentity identity, std::string uhidPath) : identity_(std::move(identity)) {
    fd_ = ::open(uhidPath.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        throw systemError("cannot open " + uhidPath + " (is the uhid module loaded, and may this user write to it?)");
    }
}

UhidServer::~UhidServer() {
    stopListening();
    ::close(fd_);  // closing alone would destroy the device too
}

void UhidServer::listen() {
    if (created_) return;
    uhid_event event{};
    event.type = UHID_CREATE2;
    auto& create = event.u.create2;
    copyText(create.name, identity_.name);
    copyText(create.phys, "servosim/uhid");
    copyText(create.uniq, identity_.serial);
    create.rd_size = sizeof kReportDescriptor;
    create.bus = BUS_USB;  // hidapi's hidraw backend lists only USB and Bluetooth devices
    create.vendor = identity_.vendorId;
    create.product = identity_.productId;
    create.version = 0x0100;
    std::memcpy(create.rd_data, kReportDescriptor, sizeof kReportDescriptor);
    if (!writeEvent(fd_, event)) throw systemError("cannot create the HID device");
    created_ = true;
}

void UhidServer::stopListening() {
    if (!created_) return;
    uhid_event event{};
    event.type = UHID_DESTROY;
    writeEvent(fd_, event);
    created_ = started_ = false;
    openCount_ = 0;
    requests_.clear();
}

void UhidServer::dropClient() {
    stopListening();
    listen();
}

void UhidServer::readEvent() {
    uhid_event event{};
    const auto n = ::read(fd_, &event, sizeof event);
    if (n < static_cast<ssize_t>(sizeof event.type)) return;  // nothing (EAGAIN) or interrupted

    switch (event.type) {
        case UHID_START: started_ = true; break;
        case UHID_STOP: started_ = false; break;
        case UHID_OPEN: ++openCount_; break;
        case UHID_CLOSE: requests_.clear(); break;  // the tool let go; nothing is left to answer
        case UHID_OUTPUT: {
            const auto& out = event.u.output;
            if (out.rtype != UHID_OUTPUT_REPORT || out.size == 0) break;
            if (out.data[0] != link::kReportId) {
                ++foreignReports_;
                break;
            }
            link::Report r{};
            std::copy_n(out.data, std::min<std::size_t>(out.size, link::kReportSize), r.begin());
            requests_.push_back(r);
            break;
        }
        case UHID_GET_REPORT: {
            // The adapter has no feature reports.
            uhid_event reply{};
            reply.type = UHID_GET_REPORT_REPLY;
            reply.u.get_report_reply.id = event.u.get_report.id;
            reply.u.get_report_reply.err = EIO;
            writeEvent(fd_, reply);
            break;
        }
        case UHID_SET_REPORT: {
            uhid_event reply{};
            reply.type = UHID_SET_REPORT_REPLY;
            reply.u.set_report_reply.id = event.u.set_report.id;
            reply.u.set_report_reply.err = EIO;
            writeEvent(fd_, reply);
            break;
        }
        default: break;
    }
}

bool UhidServer::sendReply(const link::Report& reply) {
    if (!created_) return false;
    uhid_event event{};
    event.type = UHID_INPUT2;
    event.u.input2.size = static_cast<std::uint16_t>(reply.size());
    std::copy(reply.begin(), reply.end(), event.u.input2.data);
    return writeEvent(fd_, event);
}

void UhidServer::waitOnce(std::chrono::milliseconds timeout) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {commands_.pollFd(), POLLIN, 0}};
    // A stop signal interrupts the poll (EINTR); the caller then sees the stop.
    const int n = ::poll(fds, 2, static_cast<int>(std::max<long long>(0, timeout.count())));
    if (n <= 0) return;
    if (fds[0].revents & POLLIN) {
        // Take every queued event: a burst of output reports must not wait a poll each.
        for (int i = 0; i < 64; ++i) {
            pollfd more{fd_, POLLIN, 0};
            readEvent();
            if (::poll(&more, 1, 0) <= 0) break;
        }
    }
    if (fds[1].fd >= 0 && fds[1].revents != 0) commands_.read();
}

}  // namespace servoprog::sim
