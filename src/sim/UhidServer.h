// servosim's Linux kernel side: the simulated adapter as a virtual HID device
// made through /dev/uhid. The kernel gives it a /dev/hidraw node like the USB
// adapter's, so the tool finds and opens it through the real "hid" transport.
//
// The device is what the adapter shows on the bus: bus type USB, vendor and
// product IDs from the options, the product string as its name, the serial
// number as its unique id (hidraw hands that out as the serial number), and a
// vendor-defined report descriptor with one report, ID 4, of 63 bytes in each
// direction (64 with the ID). Every output report the tool writes becomes a
// request; each reply goes back as one input report. Destroying the device is
// the adapter being unplugged.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/link/Report.h"
#include "sim/StdinLines.h"

namespace servoprog::sim {

struct UhidIdentity {
    std::string name;  // the product string
    std::string serial{};  // the serial number string (the HID unique id); empty: none
    std::uint16_t vendorId = link::kAdapterVendorId;
    std::uint16_t productId = link::kAdapterProductId;
};

class UhidServer {
public:
    // Opens the uhid character device; throws std::runtime_error (with the
    // reason, e.g. the uhid module is not loaded or permission is missing).
    explicit UhidServer(UhidIdentity identity, std::string uhidPath = "/dev/uhid");
    ~UhidServer();
    UhidServer(const UhidServer&) = delete;
    UhidServer& operator=(const UhidServer&) = delete;

    // The adapter is plugged in: the HID device is created (UHID_CREATE2).
    // It shows up as /dev/hidraw* some tens of milliseconds later.
    void listen();
    // The adapter is pulled out: the device is destroyed (UHID_DESTROY);
    // whoever has it open gets an error on the next read or write.
    void stopListening();
    bool listening() const { return created_; }
    // An unplug while a tool is using the adapter: destroyed, then created again
    // for the next tool, as the socket server drops its client and accepts the next.
    void dropClient();
    bool started() const { return started_; }       // the kernel bound a driver (UHID_START)
    unsigned openCount() const { return openCount_; }  // hidraw opens seen (UHID_OPEN)

    // Standard input as a command channel: whole lines are handed out by takeLines().
    void watchStandardInput() { commands_.watch(); }

    // Waits up to `timeout` for a kernel event or a command line and takes in
    // whatever arrived. Feature report requests are refused at once so the
    // kernel never waits for them.
    void waitOnce(std::chrono::milliseconds timeout);

    // Output reports carrying the adapter's report ID, in arrival order.
    std::deque<link::Report>& requests() { return requests_; }
    std::vector<std::string> takeLines() { return commands_.take(); }
    // Sends one input report; false when the device is gone or the kernel refused it.
    bool sendReply(const link::Report& reply);

    // Output reports dropped because their first byte was not report ID 4: the
    // adapter declares no other report, so it does not answer them.
    unsigned foreignReports() const { return foreignReports_; }

private:
    void readEvent();

    UhidIdentity identity_;
    int fd_ = -1;
    bool created_ = false;
    bool started_ = false;
    unsigned openCount_ = 0;
    unsigned foreignReports_ = 0;
    std::deque<link::Report> requests_;
    StdinLines commands_;
};

}  // namespace servoprog::sim
