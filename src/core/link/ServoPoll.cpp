#include "link/ServoPoll.h"

#include <array>

#include "link/LinkMessages.h"
#include "link/ServoIdentity.h"

namespace servoprog::link {

PollOutcome ServoPoll::pollTick() {
    if (!link_.AdapterReady || link_.AdapterDevice == nullptr) {
        poll_.PollBusy = false;
        return PollOutcome::AdapterNotReady;
    }
    poll_.PollBusy = true;

    // The identity request is built in a zero-filled buffer of its own, so
    // whatever the block exchanges left in OutReport does not reach the adapter.
    Report request{};
    request[0] = kReportId;
    request[1] = CmdIdentify;
    request[4] = kIdentitySize;
    if (!link_.AdapterDevice->writeReport(request)) return PollOutcome::NoAnswer;  // PollBusy stays set
    Report reply{};
    if (!link_.AdapterDevice->readReport(reply)) return PollOutcome::NoAnswer;

    const bool good = reply[reply::kStatus] == 1 && reply[reply::kError] == 0;
    if (good) {
        const std::uint8_t modelCode = reply[5];
        const std::uint8_t versionByte2 = reply[7];
        poll_.ServoPresent = false;
        poll_.ServoModel = 0;
        ParameterPage page = ParameterPage::Standard;
        for (const auto& entry : kPollModels) {
            if (entry.modelCode == modelCode && versionByte2 == 6) {
                poll_.ServoPresent = true;
                poll_.ServoModel = entry.servoModel;
                page = entry.page;
            }
        }
        view_.showParameterPage(page);
    } else {
        poll_.ServoPresent = false;
    }

    PollOutcome outcome = poll_.ServoPresent ? PollOutcome::ServoPresent : PollOutcome::NoServo;
    if (!poll_.ServoWasPresent && poll_.ServoPresent) {
        outcome = announcePlugIn(reply) ? PollOutcome::ServoPluggedIn : PollOutcome::PlugInReadFailed;
    }
    if (poll_.ServoWasPresent && !poll_.ServoPresent) {
        view_.logAppend(msg::kServoRemove);
        poll_.ServoSettingsShown = false;
        outcome = PollOutcome::ServoRemoved;
    }

    poll_.ServoWasPresent = poll_.ServoPresent;
    poll_.PollBusy = false;
    return outcome;
}

bool ServoPoll::announcePlugIn(const Report& reply) {
    clock_.sleepMs(kChunkPauseMs);
    view_.logAppend(msg::kServoPlugIn);

    // A new servo: nothing known of it beyond its model until its block is read.
    poll_.ServoSettingsShown = false;
    poll_.ServoName.clear();
    poll_.ServoManufacture.clear();
    const bool compact = poll_.ServoModel == 855;
    poll_.ServoFirmware = firmwareVersionText(reply[6], reply[7], reply[8]);
    view_.setInfoLabel(compact ? InfoLabel::CompactFirm : InfoLabel::StdFirm, kFirmwareCaption + poll_.ServoFirmware);

    std::array<std::uint8_t, kParameterBlockSize> block{};
    if (!exchange_.readBlock(CmdReadParams, 0, block.data(), kParameterBlockSize)) {
        // Whether this servo knows the factory reset is written in the block
        // just missed: keep Default off until a Read finds out, rather than
        // leave the button as the servo before this one had it.
        poll_.DefaultAvailable = false;
        view_.setDefaultEnabled(false);
        return false;
    }

    poll_.ServoName = servoNameFromBlock(block.data());
    view_.setInfoLabel(compact ? InfoLabel::CompactName : InfoLabel::StdName, kNameCaption + poll_.ServoName);
    poll_.ServoManufacture = manufactureDateFromBlock(block.data());
    poll_.DefaultAvailable = defaultAvailableFor(poll_.ServoModel, block.data());
    view_.setDefaultEnabled(poll_.DefaultAvailable);
    view_.setInfoLabel(compact ? InfoLabel::CompactManuf : InfoLabel::StdManuf,
                       kManufactureCaption + poll_.ServoManufacture);
    handOff_.showBlock(poll_.ServoModel, block.data());
    poll_.ServoSettingsShown = true;
    return true;
}

}  // namespace servoprog::link
