#include "firmware/FirmwareUpdate.h"

#include <algorithm>
#include <cstdio>

#include "firmware/FirmwareCheck.h"
#include "firmware/FirmwareDecoder.h"
#include "firmware/FirmwareLines.h"
#include "firmware/UpdateMessages.h"
#include "params/commands/ServoCommands.h"
#include "servoprog/BuildSettings.h"

namespace servoprog::firmware {
namespace {

constexpr int kFrameLength = static_cast<int>(kFrameSize);
// The bootloader's version request goes through SendReport with five data
// bytes, which puts length 4 and the last four of them on the wire.
constexpr int kBootVersionDataBytes = 5;
constexpr std::size_t kTooOldMajorAt = 1, kTooOldMinorAt = 3;
constexpr char kTooOldMajor = '0', kTooOldMinor = '2';

Frame endRequest() {
    Frame frame{};
    std::copy(build::kBootEndMarker.begin(), build::kBootEndMarker.end(), frame.begin());
    return frame;
}

std::string damagedLine(std::size_t line) {
    char text[128];
    std::snprintf(text, sizeof text, msg::kFileDamagedFormat, line);
    return text;
}

// A decoded text that cannot be an update at all, or nullptr.
const char* unusableText(const DecodedFirmware& decoded) {
    switch (decoded.outcome) {
        case DecodeOutcome::NoPrivateFolder: return msg::kNoPrivateFolder;
        case DecodeOutcome::CannotOpen: return msg::kFileCannotOpen;
        case DecodeOutcome::CutShort: return msg::kFileCutShort;
        case DecodeOutcome::Decoded: break;
    }
    return decoded.lines.empty() ? msg::kFileEmpty : nullptr;
}

}  // namespace

FirmwareUpdate::FirmwareUpdate(link::LinkState& link, link::PollState& poll, link::ReportExchange& exchange,
                               link::Clock& clock, View& view, params::ServoCommands& commands,
                               const FirmwareKey& key)
    : link_(link), poll_(poll), exchange_(exchange), clock_(clock), view_(view), commands_(commands), key_(key) {}

FirmwareUpdate::~FirmwareUpdate() = default;

void FirmwareUpdate::imgUPFClick() {
    // No poll may come between the bootloader's requests and replies.
    view_.stopPollTimer();
    if (!link_.AdapterReady || poll_.PollBusy) {
        log(msg::kNotReady);
        return;
    }
    AdapterModeSwitched = false;

    // Adapters of the 1.2 kind reach an unrecognised servo's bootloader only
    // in mode 0; the Read that follows is what a click on Read does.
    if (poll_.ServoModel == 0 && link_.AdapterDevice != nullptr &&
        link_.AdapterDevice->productString().find(kModeSwitchProductMark) != std::string::npos) {
        setAdapterMode(link::kAdapterModeUpdate);
        AdapterModeSwitched = true;
        commands_.imgReadClick();
    }

    if (!enterBootMode()) return;

    const auto chosen = view_.askOpenFile(OpenFilter::ServoFirmware);
    if (!chosen) {
        abortExit();
        return;
    }
    const DecodedFirmware decoded = decodeFirmwareFile(*chosen, key_, tempParent_);

    // Handshake: the mask is what the bootloader's reply makes of the challenge.
    // A request that did not go out has no reply: whatever a read brought
    // then would be stale.
    const Frame challenge = buildChallenge(*random_);
    Frame reply{};
    if (!exchange_.SendReport(link::CmdBootChallenge, challenge.data(), kFrameLength) ||
        exchange_.ReceiveReport(reply.data(), kFrameLength) == 0) {
        failAndLeave(msg::kHandshakeFailed);
        return;
    }
    for (std::size_t i = 0; i < kFrameSize; ++i) UpdateMask[i] = static_cast<std::uint8_t>(challenge[i] ^ reply[i]);

    if (const char* problem = unusableText(decoded)) {
        failAndLeave(problem);
        return;
    }
    if (!identificationAccepted(decoded.lines)) return;
    // Nothing is written to the servo before the whole text has been found sound.
    const FirmwareCheck check = checkFirmwareText(decoded.lines);
    if (!check.ok()) {
        failAndLeave(damagedLine(check.line));
        return;
    }
    if (!moduleAccepted(moduleNameOf(decoded.lines[0]))) return;

    log(msg::kUpdating);
    view_.logRepaint();
    if (!transfer(decoded.lines, check)) return;
    successExit();
}

bool FirmwareUpdate::enterBootMode() {
    std::array<std::uint8_t, kBootVersionDataBytes> request{};
    std::copy(build::kBootVersionPayload.begin(), build::kBootVersionPayload.end(), request.begin() + 1);
    const bool sent = exchange_.SendReport(link::CmdBootVersion, request.data(), kBootVersionDataBytes);
    std::array<std::uint8_t, kBootVersionReplySize> reply{};
    bool received = false;
    if (sent) {
        clock_.sleepMs(kBootVersionPauseMs);
        received = exchange_.ReceiveReport(reply.data(), kBootVersionReplySize) != 0;
    }
    if (!received || reply[0] != static_cast<std::uint8_t>(kBootVersionMark)) {
        log(msg::kBootVersionError);
        LeaveBootMode();
        view_.startPollTimer();
        return false;
    }
    std::string version = "Boot Version:";
    for (std::size_t i = 0; i < 4; ++i) version.push_back(static_cast<char>(reply[i]));
    log(version);
    BootModuleId = {reply[4], reply[5]};

    if (reply[kTooOldMajorAt] == kTooOldMajor && reply[kTooOldMinorAt] == kTooOldMinor) {
        log(msg::kBootTooOld);
        LeaveBootMode();
        view_.startPollTimer();
        return false;
    }
    return true;
}

bool FirmwareUpdate::identificationAccepted(const std::vector<std::string>& lines) {
    const std::string& line = lines.front();
    if (!hasIdentificationMark(line)) {
        // Not a firmware text at all; the user has seen the boot version only.
        LeaveBootMode();
        view_.startPollTimer();
        return false;
    }
    const auto moduleId = moduleIdOf(line);
    if (!moduleId) {
        failAndLeave(damagedLine(0));
        return false;
    }
    if (*moduleId != BootModuleId) {
        failAndLeave(msg::kModuleIdMismatch);
        return false;
    }
    return true;
}

bool FirmwareUpdate::moduleAccepted(const std::string& firmwareName) {
    const std::string servoName = withoutSpaces(poll_.ServoName);
    if (servoName.size() >= 2 || poll_.ServoModel != 0) {
        if (sameModuleName(servoName, firmwareName)) return true;
        failAndLeave(msg::kModuleNameMismatch);
        return false;
    }
    // The module cannot be told: the user decides.
    const std::string question = std::string(msg::kConfirmBefore) + firmwareName + msg::kConfirmAfter;
    if (view_.askFirmwareConfirm(question)) return true;
    failAndLeave(msg::kUserDeclined);
    return false;
}

bool FirmwareUpdate::transfer(const std::vector<std::string>& lines, const FirmwareCheck& check) {
    const std::size_t count = lines.size();
    lastProgress_.clear();
    for (std::size_t j = 0; j < count; ++j) {
        const LineWork& work = check.work[j];
        if (work.erase) {
            std::uint8_t ack = 0;
            if (!sendFrame(buildEraseFrame(*work.erase, *random_), ack) || ack != kEraseAck) {
                log(msg::kEraseError);
                abortExit();
                return false;
            }
        }
        if (work.record) {
            const RecordFrame record = buildRecordFrame(*work.record, *random_);
            std::uint8_t ack = 0;
            if (!sendFrame(record.frame, ack) || ack != record.expectedAck) {
                char detail[64];
                std::snprintf(detail, sizeof detail, msg::kWriteErrorDetailFormat, static_cast<unsigned>(ack),
                              static_cast<int>(j));
                log(msg::kWriteError);
                log(detail);
                abortExit();
                return false;
            }
        }
        showProgress(j, count);
    }
    return true;
}

bool FirmwareUpdate::sendFrame(const Frame& frame, std::uint8_t& ack) {
    const Frame out = masked(frame, UpdateMask);
    ack = 0;
    if (!exchange_.SendReport(link::CmdBootRecord, out.data(), kFrameLength)) return false;
    std::uint8_t reply[1] = {0};
    const bool received = exchange_.ReceiveReport(reply, 1) != 0;
    ack = reply[0];
    return received;
}

// Each figure replaces the one before (the first replaces the "Update...."
// line). Repainting costs the window far more than a line of the transfer, so
// a figure that did not change is not drawn again.
void FirmwareUpdate::showProgress(std::size_t line, std::size_t count) {
    std::string figure = std::to_string(line * 100 / count) + "%";
    if (line != 0 && figure == lastProgress_) return;
    view_.logReplaceLast(figure);
    view_.logRepaint();
    lastProgress_ = std::move(figure);
}

void FirmwareUpdate::LeaveBootMode() {
    if (!link_.AdapterReady) return;
    const Frame request = endRequest();
    exchange_.SendReport(link::CmdBootEnd, request.data(), kFrameLength);
    if (!link_.AdapterReady) return;
    std::uint8_t reply[1] = {0};
    exchange_.ReceiveReport(reply, 1);
}

void FirmwareUpdate::failAndLeave(const std::string& line) {
    LeaveBootMode();
    view_.startPollTimer();
    log(line);
}

// Abort exit: the poll stays stopped and its flags as they are; an adapter
// switched to mode 0 stays there until it is set up again on arrival.
void FirmwareUpdate::abortExit() {
    LeaveBootMode();
    log(msg::kAborted);
}

void FirmwareUpdate::successExit() {
    // An adapter that went away while a dialog was open took nothing and
    // cannot be told to leave boot mode: that is no success. (With frames to
    // send the first one fails instead; this catches a text with none.)
    if (!link_.AdapterReady) {
        abortExit();
        return;
    }
    if (AdapterModeSwitched) setAdapterMode(link::kAdapterModeServo);
    LeaveBootMode();
    // The servo restarts with its new firmware: the next poll announces it
    // afresh and reads its identity again.
    poll_.PollBusy = false;
    poll_.ServoPresent = false;
    poll_.ServoWasPresent = false;
    poll_.ServoModel = 0;
    view_.startPollTimer();
    log(msg::kSuccess);
}

// The update's own form of the mode request: only bytes 0 to 2 are set, one
// reply is read, neither outcome matters.
void FirmwareUpdate::setAdapterMode(std::uint8_t mode) {
    if (link_.AdapterDevice == nullptr) return;
    link_.OutReport[0] = link::kReportId;
    link_.OutReport[1] = link::CmdSetAdapterMode;
    link_.OutReport[2] = mode;
    link_.AdapterDevice->writeReport(link_.OutReport);
    link_.AdapterDevice->readReport(link_.InReport);
}

}  // namespace servoprog::firmware
