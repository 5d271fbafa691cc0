// The HID layer behind one interface, whatever carries the reports: hidapi
// (hid), the in-process simulator (sim), a device model on a Unix socket (unix).
//
// A DeviceController watches for devices and hands them out; a HidDevice is a
// checked-out device that moves whole 64-byte reports with the report ID in
// byte 0. Notifications are delivered only from pump(), on the caller's
// thread, so the window and the flows stay single-threaded.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/link/AdapterChoice.h"
#include "core/link/Report.h"

namespace servoprog::link {

struct DeviceInfo {
    std::string key;  // identifies the device for the controller's lifetime (e.g. a hidraw path)
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string product;  // USB product string
    std::string serial{};  // USB serial number string; empty when the device has none
};

// An adapter on the bus as a listing shows it: also one that cannot be opened.
struct AdapterSighting {
    enum class Access {
        Free,    // nobody holds it; it may be checked out
        InUse,   // another program (or another station of this one) holds it
        Denied,  // this user may not open it
    };
    DeviceInfo info;
    Access access = Access::Free;
};

class HidDevice {
public:
    virtual ~HidDevice() = default;
    // Writes one 64-byte output report (byte 0 is the report ID).
    virtual bool writeReport(const Report& report) = 0;
    // Reads one 64-byte input report. The wait is bounded by the transport's
    // timeout; false on timeout, error or unplug.
    virtual bool readReport(Report& report) = 0;
    virtual const DeviceInfo& info() const = 0;
    std::string productString() const { return info().product; }
};

class DeviceListener {
public:
    virtual ~DeviceListener() = default;
    virtual void deviceArrived(const DeviceInfo& device) = 0;
    virtual void deviceUnplugged(const DeviceInfo& device) = 0;
};

class DeviceController {
public:
    virtual ~DeviceController() = default;

    void setListener(DeviceListener* listener) { listener_ = listener; }

    // Which adapter this controller is for (hid:path=P, hid:serial=S); the
    // transports leave every other adapter alone, as if it were not plugged
    // in. Set before the first pump(). Default: any adapter.
    void choose(AdapterChoice choice) { choice_ = std::move(choice); }
    const AdapterChoice& choice() const { return choice_; }

    // Looks for devices that appeared or went since the last call and
    // delivers one notification per change. Devices present before the first
    // call are reported as arrivals by the first call.
    virtual void pump() = 0;

    // Hands out for exclusive use the first device with these IDs that is not
    // already checked out, or nullptr. The controller owns the object.
    virtual HidDevice* checkOutById(std::uint16_t vendorId, std::uint16_t productId) = 0;

    // Gives a checked-out device back; the pointer is invalid afterwards.
    virtual void release(HidDevice* device) = 0;

    // The adapters the choice admits that are on the bus now, in a stable
    // order, with whether each may be opened. Nothing is sent to them and
    // nothing is reported to the listener. Transports that cannot list say
    // none.
    virtual std::vector<AdapterSighting> sightAdapters() { return {}; }
    // Checks out the adapter whose key is `key`, as checkOutById would; nullptr
    // when it is gone, held or may not be opened.
    virtual HidDevice* checkOutByKey(const std::string& key) {
        (void)key;
        return nullptr;
    }

    // A hint for the caller's event loop: how often pump() should run, in ms.
    virtual unsigned pumpIntervalMs() const { return 100; }

    // Set when the last pump() saw an adapter it may not open (permissions),
    // or one that another program holds (link/PresenceTracker.h); empty
    // otherwise. The window reports it once; servoctl exits with it (status 3).
    virtual std::string accessProblem() const { return {}; }

protected:
    DeviceListener* listener() const { return listener_; }

private:
    DeviceListener* listener_ = nullptr;
    AdapterChoice choice_{};
};

}  // namespace servoprog::link
