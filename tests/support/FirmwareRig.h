// The controller on a simulated adapter, set up for firmware updates: a view
// that also remembers every progress figure, a scratch folder for the *.sfw
// files and for the private decoding folder, and a seeded random source.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "FakeClock.h"
#include "FirmwareTexts.h"
#include "RecordingView.h"
#include "core/flows/Controller.h"
#include "core/firmware/BootFrames.h"
#include "core/flows/FirmwareUpdate.h"
#include "core/link/Report.h"
#include "core/params/EditorModel.h"
#include "sim/SimController.h"

namespace servoprog::testing {

// Keeps the in-place progress: each replacement as (line replaced, new line).
class ProgressView : public RecordingView {
public:
    void logReplaceLast(std::string_view line) override {
        replaced.emplace_back(log.empty() ? std::string() : log.back(), std::string(line));
        RecordingView::logReplaceLast(line);
    }
    std::vector<std::string> figures() const {
        std::vector<std::string> out;
        for (const auto& r : replaced) out.push_back(r.second);
        return out;
    }
    std::vector<std::pair<std::string, std::string>> replaced;
};

class ScratchFolder {
public:
    ScratchFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "servoprog-fw-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::create_directories(path_ / "tmp");
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    // Where the update makes its private folder.
    std::filesystem::path tempParent() const { return path_ / "tmp"; }
    bool tempParentEmpty() const { return std::filesystem::is_empty(tempParent()); }

private:
    std::filesystem::path path_;
};

struct FirmwareRig {
    explicit FirmwareRig(const sim::SimOptions& options = {}) : devices(options) {
        controller.start();
        controller.firmwareUpdate().setRandomSource(&random);
        controller.firmwareUpdate().setTempParent(scratch.tempParent());
    }

    sim::SimulatedAdapter& adapter() { return devices.adapter(0); }
    sim::DeviceModel& model() { return devices.model(0); }
    const sim::Bootloader& bootloader() { return devices.model(0).bootloader(); }
    const flows::PollState& poll() const { return controller.pollState(); }
    const link::LinkState& link() const { return controller.linkState(); }

    // Adapter arrival and the first poll; the log and the report log emptied.
    FirmwareRig& connect() {
        devices.pump();
        controller.pollTick();
        forget();
        return *this;
    }
    void forget() {
        adapter().clearLog();
        view.log.clear();
        view.replaced.clear();
        clock.pauses.clear();
    }

    // Packs `lines` into a firmware file and has the file dialog answer it.
    std::string offer(const std::vector<std::string>& lines, const std::string& name = "update.sfw") {
        const auto path = scratch.path() / name;
        packFirmware(path, joinLines(lines));
        view.openAnswers.push_back(path.string());
        return path.string();
    }
    void update() { controller.updateFirmware(); }
    // The same, straight to the flow, which says how it ended.
    flows::UpdateOutcome updateWithOutcome() { return controller.firmwareUpdate().updateFirmware(); }

    std::vector<std::uint8_t> commands() { return adapter().requestCommands(); }
    std::size_t countOf(std::uint8_t command) { return adapter().countRequests(command); }
    // The kCmdBootRecord frames as built, before masking.
    std::vector<firmware::Frame> sentFrames() {
        std::vector<firmware::Frame> frames;
        const auto& mask = controller.firmwareUpdate().updateMask();
        for (const auto& r : adapter().requests()) {
            if (r[1] != link::kCmdBootRecord) continue;
            firmware::Frame f;
            for (std::size_t i = 0; i < f.size(); ++i) f[i] = static_cast<std::uint8_t>(r[3 + i] ^ mask[i]);
            frames.push_back(f);
        }
        return frames;
    }
    // Arms a fault relative to the moment the file dialog opens: offset 1 is
    // the handshake, 2 the first frame, and so on.
    template <typename Arm>
    void whenFileChosen(Arm arm) {
        view.onDialog = [this, arm] {
            if (!view.openFilters.empty() && view.questions.empty()) arm(adapter().exchangeCount());
        };
    }
    // The adapter goes away while the user is asked about the module.
    void unplugWhenAsked() {
        view.onDialog = [this] {
            if (view.questions.empty()) return;
            devices.unplugAdapter();
            devices.pump();
        };
    }

    ScratchFolder scratch;
    sim::SimController devices;
    ProgressView view;
    FakeClock clock;
    params::EditorModel editor;
    firmware::SeededRandom random{12345};
    flows::Controller controller{view, devices, clock, editor};
};

inline sim::SimOptions unrecognisedServo(const std::string& product = "Servo Programmer 1.1") {
    sim::SimOptions o;
    o.firmware = {0x01, 0x05, 0x02};  // second version byte not 6: the poll does not know the servo
    o.product = product;
    return o;
}

}  // namespace servoprog::testing
