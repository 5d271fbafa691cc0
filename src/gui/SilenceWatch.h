// The device controller as the window's core sees it: the real one, with
// every read from a checked-out adapter watched for silence.
//
// An adapter that stays plugged in but stops answering makes each read wait
// the transport's whole timeout and fail. The core reports nothing for a
// failed poll and tries again on the next tick, so without this the user
// would see nothing at all. A read that fails after waiting at least
// kSilentReadMs counts as silence; a healthy adapter answers within a few
// milliseconds, and an unplugged one fails at once. The first silent read
// calls `onSilence`; the next one to get a reply re-arms it, so each spell of
// silence is reported once, however many ticks it lasts.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/link/Transport.h"

namespace servoprog::gui {

inline constexpr unsigned kSilentReadMs = 200;

// The status-log line of a silent adapter.
inline constexpr const char* kSilentAdapterMessage = "Adapter does not answer! Please plug it in again.";

class SilenceWatch final : public link::DeviceController, private link::DeviceListener {
public:
    explicit SilenceWatch(std::unique_ptr<link::DeviceController> devices);
    ~SilenceWatch() override;

    // Called on the thread that reads, inside the read that found the silence.
    void setOnSilence(std::function<void()> onSilence) { onSilence_ = std::move(onSilence); }

    void pump() override { devices_->pump(); }
    link::HidDevice* checkOutById(std::uint16_t vendorId, std::uint16_t productId) override;
    void release(link::HidDevice* device) override;
    unsigned pumpIntervalMs() const override { return devices_->pumpIntervalMs(); }
    std::string accessProblem() const override { return devices_->accessProblem(); }

private:
    class WatchedDevice;

    void deviceArrived(const link::DeviceInfo& device) override;
    void deviceUnplugged(const link::DeviceInfo& device) override;
    void readEnded(bool replied, unsigned waitedMs);

    std::unique_ptr<link::DeviceController> devices_;
    std::vector<std::unique_ptr<WatchedDevice>> checkedOut_;
    std::function<void()> onSilence_;
    bool reported_ = false;
};

}  // namespace servoprog::gui
