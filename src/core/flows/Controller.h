// The main window's logic without the window: it owns the state the flows
// share and forwards each window event to the flow that handles it. The Qt
// window, servoctl and the tests all drive the device through this class.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/link/Clock.h"
#include "core/link/LinkState.h"
#include "core/flows/AdapterLifecycle.h"
#include "core/flows/ServoPoll.h"
#include "core/link/Transport.h"
#include "core/flows/ParameterFiles.h"
#include "core/flows/UpdateOutcome.h"
#include "core/flows/ServoCommands.h"
#include "core/view/View.h"

namespace servoprog::flows {

class FirmwareUpdate;


struct ControllerSettings {
    // Key of the firmware files: sixteen copies of the build's key byte unless
    // overridden (servoctl --key, $SERVOPROG_FIRMWARE_KEY).
    std::array<std::uint8_t, 16> firmwareKey{};
    ControllerSettings();
};

class Controller : public link::DeviceListener {
public:
    Controller(View& view, link::DeviceController& devices, link::Clock& clock,
               params::EditorModel& editor, ControllerSettings settings = {});
    ~Controller() override;
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // Window life.
    void start();   // start state of the window and the editor (log cleared, labels, indicator off)
    void shutDown();  // releases a held adapter; sends nothing

    // Device controller notifications (DeviceListener).
    void deviceArrived(const link::DeviceInfo& device) override { adapterArrived(device); }
    void deviceUnplugged(const link::DeviceInfo& device) override { adapterUnplugged(device); }
    ArrivalOutcome adapterArrived(const link::DeviceInfo& device);
    void adapterUnplugged(const link::DeviceInfo& device);

    // The 300 ms poll timer.
    PollOutcome pollTick();

    // Command column.
    ReadOutcome readSettings();                   // Read
    WriteOutcome writeSettings();                     // Write
    DefaultOutcome restoreDefaults(); // Default
    OpenOutcome openSettingsFile();    // Open
    SaveOutcome saveSettingsFile();    // Save
    UpdateOutcome updateFirmware();  // UPF (firmware update)

    // Makes sure the editor holds the plugged servo's own settings before
    // anyone changes some of them and writes: runs Read unless the plug-in
    // read or an earlier Read already put them there. Ok when they are there.
    ReadOutcome loadServoSettings();

    // Working on files without a servo (servoctl show/set): the model whose
    // codec Open and Save use, as if the poll had recognised it.
    void assumeServoModel(params::ServoModel model);
    // servoctl read -o and write --verify.
    const params::ParameterBlock& lastReadBlock() const;
    ServoCommands::Verification verifyWrite();
    // servoctl update --key: the key the next firmware update decodes with.
    void setFirmwareKey(const std::array<std::uint8_t, 16>& key);
    // The firmware update flow, for tests and benchmarks (random source,
    // temporary folder, the agreed mask).
    FirmwareUpdate& firmwareUpdate();

    // State, for the window, servoctl and tests.
    const link::LinkState& linkState() const;
    const PollState& pollState() const;
    params::ParameterBlock& parameterBlock();
    params::EditorModel& editor();
    link::DeviceController& devices();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace servoprog::flows
