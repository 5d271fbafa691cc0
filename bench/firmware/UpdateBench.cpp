// The firmware update's own cost per line of a 4,000-line file on the
// zero-latency simulator: decoding (decryption through the private temporary
// folder, line split), the whole-text check, frames, masking and progress.
// The time spent inside the simulated device is measured and taken off, so
// the figure is what the tool adds to the adapter's own round trips.
//
// Measure with an optimised build (RelWithDebInfo or Release).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SampleFirmware.h"
#include "core/flows/Controller.h"
#include "core/crypto/TXAes.h"
#include "core/firmware/BootFrames.h"
#include "core/firmware/FirmwareKey.h"
#include "core/flows/FirmwareUpdate.h"
#include "core/link/Clock.h"
#include "core/params/EditorModel.h"
#include "sim/SimController.h"
#include "core/view/View.h"

namespace {

using namespace servoprog;
using Clock = std::chrono::steady_clock;

// The per-line counters divide by this count; it includes the end-of-file record.
constexpr int kLines = 4000;

// Time spent in the device (the simulator), summed over all reports.
struct DeviceTime {
    // The two timed calls add to this for the whole run, and the loop sets it back to zero before
    // each update.
    Clock::duration spent{};
};

// Wraps a device so the time spent in each read and write is added to the shared DeviceTime.
class TimedDevice final : public link::HidDevice {
public:
    TimedDevice(link::HidDevice& inner, DeviceTime& time) : inner_(inner), time_(time) {}
    bool writeReport(const link::Report& report) override {
        const auto start = Clock::now();
        const bool ok = inner_.writeReport(report);
        time_.spent += Clock::now() - start;
        return ok;
    }
    bool readReport(link::Report& report) override {
        const auto start = Clock::now();
        const bool ok = inner_.readReport(report);
        time_.spent += Clock::now() - start;
        return ok;
    }
    const link::DeviceInfo& info() const override { return inner_.info(); }
    // Gives TimedController the simulator's own device to hand back when it releases the wrapper.
    link::HidDevice& inner() { return inner_; }

private:
    link::HidDevice& inner_;
    DeviceTime& time_;
};

class TimedController final : public link::DeviceController {
public:
    TimedController(sim::SimController& inner, DeviceTime& time) : inner_(inner), time_(time) {}
    void pump() override {
        // The listener set on this wrapper is passed down before each pump, so arrival and unplug
        // events from the simulator reach the flows controller.
        inner_.setListener(listener());
        inner_.pump();
    }
    link::HidDevice* checkOutById(std::uint16_t vendorId, std::uint16_t productId) override {
        link::HidDevice* device = inner_.checkOutById(vendorId, productId);
        if (device == nullptr) return nullptr;
        // The unique_ptr keeps the wrapper's address fixed while the vector grows, so the pointer
        // returned to the flows stays valid until release.
        devices_.push_back(std::make_unique<TimedDevice>(*device, time_));
        return devices_.back().get();
    }
    // Finds the wrapper by address, returns its inner device to the simulator and destroys the
    // wrapper. A pointer that was never checked out is ignored.
    void release(link::HidDevice* device) override {
        for (auto it = devices_.begin(); it != devices_.end(); ++it) {
            if (it->get() != device) continue;
            inner_.release(&(*it)->inner());
            devices_.erase(it);
            return;
        }
    }

private:
    sim::SimController& inner_;
    DeviceTime& time_;
    std::vector<std::unique_ptr<TimedDevice>> devices_;
};

// A window that draws nothing: the repaint itself is the window's cost.
class QuietView final : public View {
public:
    // Only the latest line is kept; after each update the loop compares it with "Success Update!".
    // Progress lines that replace the last line update it too.
    void logAppend(std::string_view line) override { last = line; }
    void logClear() override {}
    void logReplaceLast(std::string_view line) override { last = line; }
    void logRepaint() override { ++repaints; }
    void showConnectionState(bool) override {}
    void setInfoLabel(InfoLabel, std::string_view) override {}
    void showParameterPage(ParameterPage) override {}
    void setDefaultEnabled(bool) override {}
    void startPollTimer() override {}
    void stopPollTimer() override {}
    // Answers the file dialog with the prepared .sfw path, so the update runs without user input.
    std::optional<std::string> askOpenFile(OpenFilter) override { return file; }
    std::optional<std::string> askSaveFile() override { return std::nullopt; }
    bool askFirmwareConfirm(std::string_view) override { return true; }
    void showError(std::string_view, std::string_view) override {}

    std::string file;
    std::string last;
    long repaints = 0;
};

void BM_FirmwareUpdate4000Lines(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "servoprog-bench-firmware";
    std::filesystem::create_directories(folder);
    const auto plain = folder / "firmware.txt";
    const auto sfw = folder / "firmware.sfw";
    {
        std::ofstream out(plain, std::ios::binary);
        out << bench::sampleFirmwareText(kLines);
    }
    crypto::TXAes aes;
    const auto key = firmware::defaultFirmwareKey();
    // The file is written and encrypted with the default key before timing starts, so file
    // creation stays outside the measured time.
    if (!aes.encryptFile(plain.string(), sfw.string(), key.data())) {
        state.SkipWithError("cannot write the firmware file");
        return;
    }

    sim::SimController sim;
    DeviceTime deviceTime;
    TimedController devices(sim, deviceTime);
    QuietView view;
    view.file = sfw.string();
    link::NoSleepClock clock;
    params::EditorModel editor;
    flows::Controller controller(view, devices, clock, editor);
    // A fixed seed makes each run's random values repeat.
    firmware::SeededRandom random(7);
    controller.firmwareUpdate().setRandomSource(&random);
    // Starting and then pumping lets the adapter arrive before the first iteration's poll tick
    // finds the servo.
    controller.start();
    devices.pump();

    Clock::duration device{}, tool{};
    for (auto _ : state) {
        controller.pollTick();  // the servo is announced again after each update
        // Clearing the log keeps it from growing across iterations.
        sim.adapter().clearLog();
        deviceTime.spent = {};
        const auto start = Clock::now();
        controller.updateFirmware();
        const auto total = Clock::now() - start;
        if (view.last != "Success Update!") {
            state.SkipWithError(("update failed: " + view.last).c_str());
            break;
        }
        device += deviceTime.spent;
        // Only the tool's share is added, and that same share is handed to the library as the
        // iteration time.
        tool += total - deviceTime.spent;
        state.SetIterationTime(std::chrono::duration<double>(total - deviceTime.spent).count());
    }
    const double iterations = static_cast<double>(state.iterations());
    if (iterations > 0) {
        // For example, 2 s of tool time over 10 iterations gives 2,000,000 us / 10 / 4,000 = 50 us
        // per line.
        const auto perLine = [&](Clock::duration d) {
            return std::chrono::duration<double, std::micro>(d).count() / iterations / kLines;
        };
        // The figure that counts: the tool's own time per line (target: under 50 us).
        state.counters["tool_us_per_line"] = perLine(tool);
        state.counters["device_us_per_line"] = perLine(device);
    }
    // Zero iterations gives 0 here rather than a division by zero.
    state.counters["repaints_per_update"] = iterations > 0 ? static_cast<double>(view.repaints) / iterations : 0;
    std::filesystem::remove_all(folder);
}
// UseManualTime makes the reported time the SetIterationTime values, which leave out the time
// spent in the simulator.
BENCHMARK(BM_FirmwareUpdate4000Lines)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
