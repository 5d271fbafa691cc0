// The adapter of the controller target: a DeviceController with one device
// whose every write, read and reply comes from a Wire, and which notes each
// report that went out and came in, so the target can tell afterwards what
// the flows were told.
#pragma once

#include <string>
#include <vector>

#include "Wire.h"
#include "core/link/Transport.h"

namespace servoprog::fuzz {

struct WireEvent {
    bool isWrite;
    bool ok;
    link::Report report;  // the request written, or the reply read (when ok)
};

class FakeAdapter final : public link::HidDevice {
public:
    FakeAdapter(Wire& wire, std::vector<WireEvent>& events) : wire_(wire), events_(events) {}

    bool writeReport(const link::Report& report) override {
        const bool ok = wire_.write(report);
        events_.push_back({true, ok, report});
        return ok;
    }
    bool readReport(link::Report& report) override {
        link::Report reply{};
        const bool ok = wire_.read(reply);
        if (ok) report = reply;
        events_.push_back({false, ok, reply});
        return ok;
    }
    const link::DeviceInfo& info() const override { return info_; }
    link::DeviceInfo& info() { return info_; }

private:
    Wire& wire_;
    std::vector<WireEvent>& events_;
    link::DeviceInfo info_{"fuzz:0", link::kAdapterVendorId, link::kAdapterProductId, ""};
};

class FakeDevices final : public link::DeviceController {
public:
    explicit FakeDevices(Wire& wire) : wire_(wire), adapter_(wire, events) {}

    void pump() override {}
    // A control byte with bit 0 set refuses the device (in use, no permission).
    link::HidDevice* checkOutById(std::uint16_t vendorId, std::uint16_t productId) override {
        const bool refused = wire_.control() & 1;
        if (refused || checkedOut_ || vendorId != link::kAdapterVendorId || productId != link::kAdapterProductId)
            return nullptr;
        checkedOut_ = true;
        return &adapter_;
    }
    void release(link::HidDevice* device) override {
        if (device == &adapter_) checkedOut_ = false;
    }

    const link::DeviceInfo& info() const { return adapter_.info(); }
    void setProduct(std::string product) { adapter_.info().product = std::move(product); }

    std::vector<WireEvent> events;

private:
    Wire& wire_;
    FakeAdapter adapter_;
    bool checkedOut_ = false;
};

}  // namespace servoprog::fuzz
