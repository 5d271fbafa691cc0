/*
 * Builds every flow over one shared FlowContext inside a private Impl and registers itself as the
 * device listener for its lifetime. Each window event maps onto one flow method. loadServoSettings
 * and openSettingsFile add the servoSettingsShown bookkeeping that decides whether the editor
 * already holds the plugged servo's settings or a Read must run first.
 */
#include "core/flows/Controller.h"

#include "core/flows/ParameterFiles.h"
#include "core/flows/FirmwareUpdate.h"
#include "core/flows/AdapterLifecycle.h"
#include "core/link/ReportExchange.h"
#include "core/flows/ServoIdentity.h"
#include "core/flows/ServoPoll.h"
#include "core/params/Codecs.h"
#include "core/params/EditorModel.h"
#include "core/flows/ServoCommands.h"
#include "servoprog/BuildSettings.h"

namespace servoprog::flows {

using namespace link;

// Every byte of the key starts as the build's key byte; setFirmwareKey replaces the whole array
// later.
ControllerSettings::ControllerSettings() { firmwareKey.fill(build::kFirmwareKeyByte); }

namespace {
// The poll hands a freshly read block to the codec of the servo's model.
class EditorHandOff final : public BlockHandOff {
public:
    explicit EditorHandOff(params::EditorModel& editor) : editor_(editor) {}
    // The codec is picked from the model the poll recognised, so the same block can be shown
    // differently per model.
    void showBlock(params::ServoModel model, const params::ParameterBlock& block) override {
        params::showForModel(model, editor_, block);
    }

private:
    params::EditorModel& editor_;
};
}  // namespace

struct Controller::Impl {
    // Members are built in declaration order, so context, settings and handOff exist before the
    // flows that are given them.
    Impl(View& v, link::DeviceController& dc, link::Clock& c, params::EditorModel& e, ControllerSettings s)
        : context(v, dc, c, e), settings(s), handOff(e), lifecycle(context), servoPoll(context, handOff),
          commands(context), files(context), firmware(context, commands, settings.firmwareKey) {}

    FlowContext context;
    ControllerSettings settings;
    EditorHandOff handOff;
    AdapterLifecycle lifecycle;
    ServoPoll servoPoll;
    ServoCommands commands;
    ParameterFiles files;
    FirmwareUpdate firmware;
};

Controller::Controller(View& view, link::DeviceController& devices, link::Clock& clock,
                       params::EditorModel& editor, ControllerSettings settings)
    : d_(std::make_unique<Impl>(view, devices, clock, editor, settings)) {
    // The controller registers as listener only after Impl is fully built, so a notification never
    // reaches half-made flows.
    devices.setListener(this);
}

// Unregistering here keeps the device controller from calling a destroyed listener.
Controller::~Controller() { d_->context.devices.setListener(nullptr); }

void Controller::start() {
    d_->context.editor.startupRefresh();
    d_->context.view.showConnectionState(false);
    d_->context.view.logClear();
    resetInfoLabels(d_->context.view);
}

void Controller::shutDown() { d_->lifecycle.releaseAdapter(); }

ArrivalOutcome Controller::adapterArrived(const link::DeviceInfo& device) { return d_->lifecycle.adapterArrived(device); }
void Controller::adapterUnplugged(const link::DeviceInfo& device) { d_->lifecycle.adapterUnplugged(device); }
PollOutcome Controller::pollTick() { return d_->servoPoll.pollTick(); }
ReadOutcome Controller::readSettings() { return d_->commands.readSettings(); }
WriteOutcome Controller::writeSettings() { return d_->commands.writeSettings(); }
DefaultOutcome Controller::restoreDefaults() { return d_->commands.restoreDefaults(); }

ReadOutcome Controller::loadServoSettings() {
    const auto& poll = d_->context.poll;
    // The Read is skipped only when all four flags hold. After a file was opened,
    // servoSettingsShown is false, so a Read runs even with the servo plugged and idle.
    if (d_->context.link.adapterReady && !poll.pollBusy && poll.servoPresent && poll.servoSettingsShown) {
        return ReadOutcome::Ok;
    }
    return d_->commands.readSettings();
}
OpenOutcome Controller::openSettingsFile() {
    const auto outcome = d_->files.openSettingsFile();
    // The editor now holds a file's settings rather than the servo's.
    if (outcome == OpenOutcome::Opened) d_->context.poll.servoSettingsShown = false;
    return outcome;
}
SaveOutcome Controller::saveSettingsFile() { return d_->files.saveSettingsFile(); }
UpdateOutcome Controller::updateFirmware() { return d_->firmware.updateFirmware(); }

// This writes the poll's model directly, so Open and Save use that model's codec with no servo
// attached.
void Controller::assumeServoModel(params::ServoModel model) { d_->context.poll.servoModel = model; }
const params::ParameterBlock& Controller::lastReadBlock() const { return d_->commands.lastReadBlock(); }
ServoCommands::Verification Controller::verifyWrite() { return d_->commands.verifyWrite(); }
// Only the settings copy of the key is replaced here.
void Controller::setFirmwareKey(const std::array<std::uint8_t, 16>& key) { d_->settings.firmwareKey = key; }
FirmwareUpdate& Controller::firmwareUpdate() { return d_->firmware; }

const link::LinkState& Controller::linkState() const { return d_->context.link; }
const PollState& Controller::pollState() const { return d_->context.poll; }
params::ParameterBlock& Controller::parameterBlock() { return d_->context.parameterBlock; }
params::EditorModel& Controller::editor() { return d_->context.editor; }
link::DeviceController& Controller::devices() { return d_->context.devices; }

}  // namespace servoprog::flows
