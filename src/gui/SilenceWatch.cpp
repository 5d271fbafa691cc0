/*
 * Wraps each adapter checked out from the real controller in a WatchedDevice that times every read
 * and reports it to readEnded. checkedOut_ owns the wrappers. release finds a wrapper by the
 * pointer handed out, gives the inner device back to the real controller and then destroys the
 * wrapper. Arrivals and unplugs are passed on to this controller's own listener.
 */
#include "gui/SilenceWatch.h"

#include <algorithm>
#include <chrono>

namespace servoprog::gui {

class SilenceWatch::WatchedDevice final : public link::HidDevice {
public:
    WatchedDevice(SilenceWatch& owner, link::HidDevice& device) : owner_(owner), device_(device) {}

    bool writeReport(const link::Report& report) override { return device_.writeReport(report); }
    bool readReport(link::Report& report) override {
        // A steady clock is used so that a change of the wall clock cannot make a read look
        // silent. The whole blocking read is timed.
        const auto start = std::chrono::steady_clock::now();
        const bool replied = device_.readReport(report);
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        owner_.readEnded(replied, static_cast<unsigned>(waited.count()));
        return replied;
    }
    const link::DeviceInfo& info() const override { return device_.info(); }
    // release hands this to the real controller, which never saw the wrapper.
    link::HidDevice& device() const { return device_; }

private:
    SilenceWatch& owner_;
    link::HidDevice& device_;
};

SilenceWatch::SilenceWatch(std::unique_ptr<link::DeviceController> devices) : devices_(std::move(devices)) {
    devices_->setListener(this);
}

SilenceWatch::~SilenceWatch() { devices_->setListener(nullptr); }

link::HidDevice* SilenceWatch::checkOutById(std::uint16_t vendorId, std::uint16_t productId) {
    link::HidDevice* device = devices_->checkOutById(vendorId, productId);
    if (device == nullptr) return nullptr;
    // Callers get the wrapper, not the real device, and must pass this same pointer to release.
    checkedOut_.push_back(std::make_unique<WatchedDevice>(*this, *device));
    return checkedOut_.back().get();
}

void SilenceWatch::release(link::HidDevice* device) {
    const auto it = std::find_if(checkedOut_.begin(), checkedOut_.end(),
                                 [device](const auto& watched) { return watched.get() == device; });
    if (it == checkedOut_.end()) return;
    devices_->release(&(*it)->device());
    checkedOut_.erase(it);
}

void SilenceWatch::deviceArrived(const link::DeviceInfo& device) {
    if (listener() != nullptr) listener()->deviceArrived(device);
}

void SilenceWatch::deviceUnplugged(const link::DeviceInfo& device) {
    if (listener() != nullptr) listener()->deviceUnplugged(device);
}

// Example: reads fail after 500 ms, then 500 ms, then one gets a reply, then one fails after 500
// ms. onSilence_ runs on the first failure and the fourth. A failure under 200 ms neither reports
// nor re-arms.
void SilenceWatch::readEnded(bool replied, unsigned waitedMs) {
    if (replied) {
        reported_ = false;
        return;
    }
    if (waitedMs < kSilentReadMs || reported_) return;
    reported_ = true;
    if (onSilence_) onSilence_();
}

}  // namespace servoprog::gui
