#include "core/flows/ServoPoll.h"

#include <array>

#include "core/flows/LinkMessages.h"
#include "core/flows/ServoIdentity.h"

namespace servoprog::flows {

using namespace link;

PollOutcome ServoPoll::pollTick() {
    if (!link_.adapterReady || link_.adapterDevice == nullptr) {
        poll_.pollBusy = false;
        return PollOutcome::AdapterNotReady;
    }
    poll_.pollBusy = true;

    // The identity request is built in a zero-filled buffer of its own, so
    // whatever the block exchanges left in outReport does not reach the adapter.
    Report request{};
    request[0] = kReportId;
    request[1] = kCmdIdentify;
    request[4] = kIdentitySize;
    if (!link_.adapterDevice->writeReport(request)) return PollOutcome::NoAnswer;  // pollBusy stays set
    Report reply{};
    if (!link_.adapterDevice->readReport(reply)) return PollOutcome::NoAnswer;

    const bool good = reply[reply::kStatus] == 1 && reply[reply::kError] == 0;
    if (good) {
        const std::uint8_t modelCode = reply[5];
        const std::uint8_t versionByte2 = reply[7];
        poll_.servoModel = params::polledModel(modelCode, versionByte2);
        poll_.servoPresent = poll_.servoModel != params::ServoModel::None;
        const bool compact = params::codecOf(poll_.servoModel) == params::BlockCodec::Compact;
        view_.showParameterPage(compact ? ParameterPage::Compact : ParameterPage::Standard);
    } else {
        poll_.servoPresent = false;
    }

    PollOutcome outcome = poll_.servoPresent ? PollOutcome::ServoPresent : PollOutcome::NoServo;
    if (!poll_.servoWasPresent && poll_.servoPresent) {
        outcome = announcePlugIn(reply) ? PollOutcome::ServoPluggedIn : PollOutcome::PlugInReadFailed;
    }
    if (poll_.servoWasPresent && !poll_.servoPresent) {
        view_.logAppend(msg::kServoRemove);
        poll_.servoSettingsShown = false;
        outcome = PollOutcome::ServoRemoved;
    }

    poll_.servoWasPresent = poll_.servoPresent;
    poll_.pollBusy = false;
    return outcome;
}

bool ServoPoll::announcePlugIn(const Report& reply) {
    clock_.sleepMs(kChunkPauseMs);
    view_.logAppend(msg::kServoPlugIn);

    // A new servo: nothing known of it beyond its model until its block is read.
    poll_.servoSettingsShown = false;
    poll_.servoName.clear();
    poll_.servoManufacture.clear();
    const bool compact = params::codecOf(poll_.servoModel) == params::BlockCodec::Compact;
    poll_.servoFirmware = firmwareVersionText(reply[6], reply[7], reply[8]);
    view_.setInfoLabel(compact ? InfoLabel::CompactFirm : InfoLabel::StdFirm, kFirmwareCaption + poll_.servoFirmware);

    params::ParameterBlock block{};
    if (!exchange_.readBlock(kCmdReadParams, 0, block.data(), block.size())) {
        // Whether this servo knows the factory reset is written in the block
        // just missed: keep Default off until a Read finds out, rather than
        // leave the button as the servo before this one had it.
        poll_.defaultAvailable = false;
        view_.setDefaultEnabled(false);
        return false;
    }

    poll_.servoName = servoNameFromBlock(block);
    view_.setInfoLabel(compact ? InfoLabel::CompactName : InfoLabel::StdName, kNameCaption + poll_.servoName);
    poll_.servoManufacture = manufactureDateFromBlock(block);
    poll_.defaultAvailable = params::defaultAvailableFor(poll_.servoModel, block);
    view_.setDefaultEnabled(poll_.defaultAvailable);
    view_.setInfoLabel(compact ? InfoLabel::CompactManuf : InfoLabel::StdManuf,
                       kManufactureCaption + poll_.servoManufacture);
    handOff_.showBlock(poll_.servoModel, block);
    poll_.servoSettingsShown = true;
    return true;
}

}  // namespace servoprog::flows
