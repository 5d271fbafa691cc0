/*
 * Wraps a DeviceController so that each report moving through the devices it hands out is written
 * to a trace. TracingController forwards every call to the inner controller and wraps each
 * checked-out device in a TracingDevice. A TracingDevice forwards reads and writes to the real
 * device and writes one line per report to the shared TraceOutput. release maps a wrapper back to
 * its inner device, and device events reach the wrapper's own listener through itself.
 */
#include "devices/TracingDevices.h"

#include <chrono>
#include <map>
#include <stdexcept>

namespace servoprog::devices {
namespace {

using Clock = std::chrono::steady_clock;

// Copying is deleted because the destructor closes an owned stream, and a copy would close it
// twice. start is taken at construction and is the zero of every line's milliseconds.
struct TraceOutput {
    TraceOutput(std::FILE* stream, bool owned) : stream(stream), owned(owned) {}
    TraceOutput(const TraceOutput&) = delete;
    TraceOutput& operator=(const TraceOutput&) = delete;

    std::FILE* stream;
    bool owned;  // closed with the trace
    Clock::time_point start = Clock::now();

    ~TraceOutput() {
        if (owned && stream != nullptr) std::fclose(stream);
    }
    // A failed read passes no report, so only the note appears. Flushing after each line puts
    // every report in the file at once.
    void line(const char* direction, std::uint8_t command, const link::Report* report, const char* note) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        std::fprintf(stream, "%8lld ms  %s %-16s", static_cast<long long>(ms), direction,
                     std::string(link::commandName(command)).c_str());
        if (report != nullptr) {
            for (std::uint8_t b : *report) std::fprintf(stream, " %02X", b);
        }
        if (note != nullptr) std::fprintf(stream, " (%s)", note);
        std::fputc('\n', stream);
        std::fflush(stream);
    }
};

class TracingDevice : public link::HidDevice {
public:
    TracingDevice(link::HidDevice& inner, TraceOutput& out) : inner_(inner), out_(out) {}

    bool writeReport(const link::Report& report) override {
        // The byte at index 1 is taken as the command and kept before the write. Later reads are
        // labelled with it even when the write fails.
        lastCommand_ = report[1];
        const bool ok = inner_.writeReport(report);
        out_.line("->", lastCommand_, &report, ok ? nullptr : "write failed");
        return ok;
    }
    bool readReport(link::Report& report) override {
        const bool ok = inner_.readReport(report);
        // A reply does not name its command: it answers the last request.
        out_.line("<-", lastCommand_, ok ? &report : nullptr, ok ? nullptr : "no reply");
        return ok;
    }
    const link::DeviceInfo& info() const override { return inner_.info(); }
    link::HidDevice& inner() { return inner_; }

private:
    link::HidDevice& inner_;
    TraceOutput& out_;
    std::uint8_t lastCommand_ = 0;
};

class TracingController : public link::DeviceController, private link::DeviceListener {
public:
    // The wrapper becomes the inner controller's listener so it can pass device events on to its
    // own listener. It also takes over the inner controller's adapter choice.
    TracingController(std::unique_ptr<link::DeviceController> inner, std::unique_ptr<TraceOutput> out)
        : inner_(std::move(inner)), out_(std::move(out)) {
        inner_->setListener(this);
        choose(inner_->choice());
    }

    void pump() override { inner_->pump(); }
    link::HidDevice* checkOutById(std::uint16_t vendorId, std::uint16_t productId) override {
        return traced(inner_->checkOutById(vendorId, productId));
    }
    link::HidDevice* checkOutByKey(const std::string& key) override { return traced(inner_->checkOutByKey(key)); }
    std::vector<link::AdapterSighting> sightAdapters() override { return inner_->sightAdapters(); }
    // A pointer that traced did not hand out is ignored. Otherwise the real device is released and
    // the wrapper destroyed, so the pointer given out is no longer valid.
    void release(link::HidDevice* device) override {
        auto it = wrappers_.find(device);
        if (it == wrappers_.end()) return;
        inner_->release(&it->second->inner());
        wrappers_.erase(it);
    }
    unsigned pumpIntervalMs() const override { return inner_->pumpIntervalMs(); }
    std::string accessProblem() const override { return inner_->accessProblem(); }

private:
    // The checked-out `device` with every report it moves written to the trace.
    link::HidDevice* traced(link::HidDevice* device) {
        // No device is passed on as nullptr, without a wrapper.
        if (device == nullptr) return nullptr;
        auto wrapper = std::make_unique<TracingDevice>(*device, *out_);
        auto* raw = wrapper.get();
        // Keyed by the wrapper's address, which is the pointer callers later hand to release.
        wrappers_[raw] = std::move(wrapper);
        return raw;
    }

    void deviceArrived(const link::DeviceInfo& device) override {
        if (listener() != nullptr) listener()->deviceArrived(device);
    }
    void deviceUnplugged(const link::DeviceInfo& device) override {
        if (listener() != nullptr) listener()->deviceUnplugged(device);
    }

    std::unique_ptr<link::DeviceController> inner_;
    std::unique_ptr<TraceOutput> out_;
    // Members are destroyed in reverse order. wrappers_, which refer to out_ and to devices of
    // inner_, go first, and out_ goes before inner_.
    std::map<link::HidDevice*, std::unique_ptr<TracingDevice>> wrappers_;
};

}  // namespace

std::unique_ptr<link::DeviceController> withReportTrace(std::unique_ptr<link::DeviceController> inner,
                                                        const std::string& destination) {
    // Standard error is used but not owned, so it stays open. For a file, a failed open throws,
    // and the given controller is destroyed with its unique_ptr.
    if (destination == "-") {
        return std::make_unique<TracingController>(std::move(inner), std::make_unique<TraceOutput>(stderr, false));
    }
    std::FILE* stream = std::fopen(destination.c_str(), "w");
    if (stream == nullptr) throw std::runtime_error("cannot create the trace file " + destination);
    return std::make_unique<TracingController>(std::move(inner), std::make_unique<TraceOutput>(stream, true));
}

}  // namespace servoprog::devices
