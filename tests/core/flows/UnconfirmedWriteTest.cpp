// A request the HID layer reports as not written is a failure of the update,
// whatever comes back afterwards: a reply read then may be stale, or the
// device may have taken only part of the frame. Here the adapter does get the
// request and answers rightly, but the write reports failure (as a write that
// timed out after its bytes went out would).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "FakeClock.h"
#include "FirmwareRig.h"
#include "FirmwareTexts.h"
#include "RecordingView.h"
#include "core/flows/Controller.h"
#include "core/flows/FirmwareUpdate.h"
#include "core/flows/UpdateMessages.h"
#include "core/params/EditorModel.h"
#include "sim/SimController.h"

using namespace servoprog;
using namespace servoprog::testing;
namespace msg = servoprog::flows::msg;

namespace {

// The simulated adapter, except that the n-th write of one command reports failure.
class UnconfirmedWrites final : public link::DeviceController, public link::DeviceListener {
public:
    // Events from the wrapped SimController come to this object, which hands them to its own
    // listener. That way the Controller sees the simulated adapter arrive and leave.
    UnconfirmedWrites(const sim::SimOptions& options, std::uint8_t command, unsigned nth)
        : sim_(options), device_(command, nth) {
        sim_.setListener(this);
    }
    void pump() override { sim_.pump(); }
    // Callers get device_, which wraps the sim's device and sends every read and write on to it. A
    // null from the sim gives null here.
    link::HidDevice* checkOutById(std::uint16_t vendorId, std::uint16_t productId) override {
        device_.inner = sim_.checkOutById(vendorId, productId);
        return device_.inner != nullptr ? &device_ : nullptr;
    }
    // Only device_ is handed back to the sim, as its inner device; any other pointer is ignored.
    void release(link::HidDevice* device) override {
        if (device == &device_) sim_.release(device_.inner);
    }
    void deviceArrived(const link::DeviceInfo& info) override {
        if (listener() != nullptr) listener()->deviceArrived(info);
    }
    void deviceUnplugged(const link::DeviceInfo& info) override {
        if (listener() != nullptr) listener()->deviceUnplugged(info);
    }

private:
    struct Device final : link::HidDevice {
        Device(std::uint8_t c, unsigned n) : command(c), nth(n) {}
        // The report always reaches the simulated adapter first, so the adapter answers as usual;
        // only the result the caller sees is changed.
        bool writeReport(const link::Report& report) override {
            const bool written = inner->writeReport(report);
            // seen counts only reports whose command byte at index 1 matches, and only the nth of
            // them returns false. Every other write returns the inner result. seen is not reset
            // when the device is checked out again.
            if (report[1] == command && ++seen == nth) return false;
            return written;
        }
        bool readReport(link::Report& report) override { return inner->readReport(report); }
        const link::DeviceInfo& info() const override { return inner->info(); }
        link::HidDevice* inner = nullptr;
        std::uint8_t command;
        unsigned nth;
        unsigned seen = 0;
    };
    sim::SimController sim_;
    Device device_;
};

struct Case {
    const char* what;
    std::uint8_t command;
    unsigned nth;
    std::vector<std::string> lastLines;
};

}  // namespace

// Each case fails the first write of a different stage. The log must then hold no success line and
// must end with that stage's lines.
TEST(UnconfirmedWrite, EndsTheUpdateWithoutSuccess) {
    const std::vector<Case> cases{
        {"version request", link::kCmdBootVersion, 1, {msg::kBootVersionError}},
        {"challenge", link::kCmdBootChallenge, 1, {msg::kHandshakeFailed}},
        {"erase frame", link::kCmdBootRecord, 1, {msg::kEraseError, msg::kAborted}},
        {"record frame", link::kCmdBootRecord, 2, {msg::kWriteError, "-->0x00 at 2 line", msg::kAborted}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        UnconfirmedWrites devices({}, c.command, c.nth);
        RecordingView view;
        FakeClock clock;
        params::EditorModel editor;
        firmware::SeededRandom random{12345};
        flows::Controller controller{view, devices, clock, editor};
        // The order matters: start, seed the random source, set the temporary folder, pump so the
        // adapter arrives, then pollTick so the update begins with the adapter ready and the servo
        // known.
        controller.start();
        controller.firmwareUpdate().setRandomSource(&random);
        controller.firmwareUpdate().setTempParent(scratch.tempParent());
        devices.pump();
        controller.pollTick();

        const auto sfw = scratch.path() / "update.sfw";
        packFirmware(sfw, joinLines({idLine(0x01, 0x02, "SRV850"), eraseLine(0x00, 0x10),
                                     dataRecord(0x1000, sampleData(0x1000)), endOfFileRecord()}));
        view.openAnswers.push_back(sfw.string());
        // The log is cleared so the tail check sees only the update's lines.
        view.log.clear();
        controller.updateFirmware();

        EXPECT_EQ(std::count(view.log.begin(), view.log.end(), std::string(msg::kSuccess)), 0);
        ASSERT_GE(view.log.size(), c.lastLines.size());
        // ASSERT_GE above keeps this subtraction inside the log; only the last lastLines.size()
        // entries are compared.
        EXPECT_EQ(std::vector<std::string>(view.log.end() - static_cast<std::ptrdiff_t>(c.lastLines.size()),
                                           view.log.end()),
                  c.lastLines);
    }
}
