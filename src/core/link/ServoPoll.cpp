#include "link/ServoPoll.h"

#include <array>

#include "link/ServoIdentity.h"

namespace servoprog::link {

void ServoPoll::tmr1Timer() {
    if (!link_.AdapterReady || link_.AdapterDevice == nullptr) {
        poll_.PollBusy = false;
        return;
    }
    poll_.PollBusy = true;

    // The identity request is built in a zero-filled buffer of its own, so
    // whatever the block exchanges left in OutReport does not reach the adapter.
    Report request{};
    request[0] = kReportId;
    request[1] = CmdIdentify;
    request[4] = kIdentitySize;
    if (!link_.AdapterDevice->writeReport(request)) return;  // PollBusy stays set
    Report reply{};
    if (!link_.AdapterDevice->readReport(reply)) return;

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

    if (!poll_.ServoWasPresent && poll_.ServoPresent) announcePlugIn(reply);
    if (poll_.ServoWasPresent && !poll_.ServoPresent) view_.logAppend("Servo remove!");

    poll_.ServoWasPresent = poll_.ServoPresent;
    poll_.PollBusy = false;
}

void ServoPoll::announcePlugIn(const Report& reply) {
    clock_.sleepMs(kChunkPauseMs);
    view_.logAppend("Servo plug-in!");

    const bool compact = poll_.ServoModel == 855;
    const std::string version = firmwareVersionText(reply[6], reply[7], reply[8]);
    view_.setInfoLabel(compact ? InfoLabel::CompactFirm : InfoLabel::StdFirm, kFirmwareCaption + version);

    std::array<std::uint8_t, kParameterBlockSize> block{};
    if (!exchange_.ReadBlock(CmdReadParams, 0, block.data(), kParameterBlockSize)) return;

    poll_.ServoName = servoNameFromBlock(block.data());
    view_.setInfoLabel(compact ? InfoLabel::CompactName : InfoLabel::StdName, kNameCaption + poll_.ServoName);
    const std::string date = manufactureDateFromBlock(block.data());
    view_.setDefaultEnabled(!compact && defaultAvailableForDate(block.data()));
    view_.setInfoLabel(compact ? InfoLabel::CompactManuf : InfoLabel::StdManuf, kManufactureCaption + date);
    handOff_.showBlock(poll_.ServoModel, block.data());
}

}  // namespace servoprog::link
