#include "core/flows/FirmwareUpdate.h"

#include <algorithm>
#include <cstdio>

#include "core/firmware/FirmwareCheck.h"
#include "core/firmware/FirmwareDecoder.h"
#include "core/firmware/FirmwareLines.h"
#include "core/flows/UpdateMessages.h"
#include "core/flows/ServoCommands.h"
#include "servoprog/BuildSettings.h"

namespace servoprog::flows {

using namespace link;
using namespace firmware;
using namespace params;
namespace {

constexpr int kFrameLength = static_cast<int>(kFrameSize);
// The bootloader's version request goes through sendReport with five data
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

struct Unusable {
    const char* line;
    UpdateOutcome outcome;
};

// A decoded text that cannot be an update at all, or nullopt. The file is to
// blame, or the computer that could not decode it.
std::optional<Unusable> unusableText(const DecodedFirmware& decoded) {
    switch (decoded.outcome) {
        case DecodeOutcome::NoPrivateFolder: return Unusable{msg::kNoPrivateFolder, UpdateOutcome::Failed};
        case DecodeOutcome::TempFileFailed: return Unusable{msg::kTempFileFailed, UpdateOutcome::Failed};
        case DecodeOutcome::CannotOpen: return Unusable{msg::kFileCannotOpen, UpdateOutcome::Damaged};
        case DecodeOutcome::CutShort: return Unusable{msg::kFileCutShort, UpdateOutcome::Damaged};
        case DecodeOutcome::SizeMismatch: return Unusable{msg::kFileSizeMismatch, UpdateOutcome::Damaged};
        case DecodeOutcome::TooLarge: return Unusable{msg::kFileTooLarge, UpdateOutcome::Damaged};
        case DecodeOutcome::Decoded: break;
    }
    if (decoded.lines.empty()) return Unusable{msg::kFileEmpty, UpdateOutcome::Damaged};
    return std::nullopt;
}

// A text without its end lost it on the way; any other fault has its line.
std::string textProblemLine(const FirmwareCheck& check) {
    return check.problem == LineProblem::EndRecordMissing ? std::string(msg::kFileCutShort) : damagedLine(check.line);
}

}  // namespace

FirmwareUpdate::FirmwareUpdate(FlowContext& c, ServoCommands& commands, const FirmwareKey& key)
    : link_(c.link), poll_(c.poll), exchange_(c.exchange), clock_(c.clock), view_(c.view), commands_(commands),
      key_(key) {}

FirmwareUpdate::~FirmwareUpdate() = default;

UpdateOutcome FirmwareUpdate::updateFirmware() {
    // No poll may come between the bootloader's requests and replies.
    view_.stopPollTimer();
    if (!link_.adapterReady || poll_.pollBusy) {
        log(msg::kNotReady);
        return UpdateOutcome::NotReady;
    }
    adapterModeSwitched_ = false;

    // Adapters of the 1.2 kind reach an unrecognised servo's bootloader only
    // in mode 0; the Read that follows is what a click on Read does.
    if (poll_.servoModel == params::ServoModel::None && link_.adapterDevice != nullptr &&
        link_.adapterDevice->productString().find(kModeSwitchProductMark) != std::string::npos) {
        setAdapterMode(link::kAdapterModeUpdate);
        adapterModeSwitched_ = true;
        commands_.readSettings();
    }

    if (const Exit exit = enterBootMode()) return *exit;

    const auto chosen = view_.askOpenFile(OpenFilter::ServoFirmware);
    if (!chosen) return abortExit(UpdateOutcome::Cancelled);
    const DecodedFirmware decoded = decodeFirmwareFile(*chosen, key_, tempParent_, decrypt_);
    if (const Exit exit = handshake()) return *exit;

    if (const auto unusable = unusableText(decoded)) return failAndLeave(unusable->line, unusable->outcome);
    if (const Exit exit = identificationRefused(decoded.lines.front())) return *exit;
    // Nothing is written to the servo before the whole text has been found sound.
    const FirmwareCheck check = checkFirmwareText(decoded.lines);
    if (!check.ok()) return failAndLeave(textProblemLine(check), UpdateOutcome::Damaged);
    if (const Exit exit = moduleRefused(moduleNameOf(decoded.lines.front()))) return *exit;

    log(msg::kUpdating);
    view_.logRepaint();
    if (const Exit exit = transfer(decoded.lines, check)) return *exit;
    return successExit();
}

FirmwareUpdate::Exit FirmwareUpdate::enterBootMode() {
    std::array<std::uint8_t, kBootVersionDataBytes> request{};
    std::copy(build::kBootVersionPayload.begin(), build::kBootVersionPayload.end(), request.begin() + 1);
    const bool sent = exchange_.sendReport(link::kCmdBootVersion, request.data(), kBootVersionDataBytes);
    std::array<std::uint8_t, kBootVersionReplySize> reply{};
    bool received = false;
    if (sent) {
        clock_.sleepMs(kBootVersionPauseMs);
        received = exchange_.receiveReport(reply.data(), kBootVersionReplySize) != 0;
    }
    if (!received || reply[0] != static_cast<std::uint8_t>(kBootVersionMark)) {
        log(msg::kBootVersionError);
        leaveBootMode();
        view_.startPollTimer();
        return UpdateOutcome::Failed;
    }
    std::string version = "Boot Version:";
    for (std::size_t i = 0; i < 4; ++i) version.push_back(static_cast<char>(reply[i]));
    log(version);
    bootModuleId_ = {reply[4], reply[5]};

    if (reply[kTooOldMajorAt] == kTooOldMajor && reply[kTooOldMinorAt] == kTooOldMinor) {
        log(msg::kBootTooOld);
        leaveBootMode();
        view_.startPollTimer();
        return UpdateOutcome::Refused;
    }
    return std::nullopt;
}

// The mask is what the bootloader's reply makes of the challenge.
FirmwareUpdate::Exit FirmwareUpdate::handshake() {
    // A request that did not go out has no reply: whatever a read brought
    // then would be stale.
    const Frame challenge = buildChallenge(*random_);
    Frame reply{};
    if (!exchange_.sendReport(link::kCmdBootChallenge, challenge.data(), kFrameLength) ||
        exchange_.receiveReport(reply.data(), kFrameLength) == 0) {
        return failAndLeave(msg::kHandshakeFailed, UpdateOutcome::Failed);
    }
    for (std::size_t i = 0; i < kFrameSize; ++i) updateMask_[i] = static_cast<std::uint8_t>(challenge[i] ^ reply[i]);
    return std::nullopt;
}

FirmwareUpdate::Exit FirmwareUpdate::identificationRefused(const std::string& line) {
    if (!hasIdentificationMark(line)) {
        // Not a firmware text at all; the user has seen the boot version only.
        leaveBootMode();
        view_.startPollTimer();
        return UpdateOutcome::Damaged;
    }
    const auto moduleId = moduleIdOf(line);
    if (!moduleId) return failAndLeave(damagedLine(0), UpdateOutcome::Damaged);
    if (*moduleId != bootModuleId_) return failAndLeave(msg::kModuleIdMismatch, UpdateOutcome::Refused);
    return std::nullopt;
}

FirmwareUpdate::Exit FirmwareUpdate::moduleRefused(const std::string& firmwareName) {
    const std::string servoName = withoutSpaces(poll_.servoName);
    if (servoName.size() >= 2 || poll_.servoModel != params::ServoModel::None) {
        if (sameModuleName(servoName, firmwareName)) return std::nullopt;
        return failAndLeave(msg::kModuleNameMismatch, UpdateOutcome::Refused);
    }
    // The module cannot be told: the user decides.
    const std::string question = std::string(msg::kConfirmBefore) + firmwareName + msg::kConfirmAfter;
    if (view_.askFirmwareConfirm(question)) return std::nullopt;
    return failAndLeave(msg::kUserDeclined, UpdateOutcome::Cancelled);
}

// A frame that is not acknowledged ends the transfer where it stands: the
// servo may hold part of the firmware.
FirmwareUpdate::Exit FirmwareUpdate::transfer(const std::vector<std::string>& lines, const FirmwareCheck& check) {
    const std::size_t count = lines.size();
    lastProgress_.clear();
    for (std::size_t j = 0; j < count; ++j) {
        const LineWork& work = check.work[j];
        if (work.erase) {
            std::uint8_t ack = 0;
            if (!sendFrame(buildEraseFrame(*work.erase, *random_), ack) || ack != kEraseAck) {
                log(msg::kEraseError);
                return abortExit(UpdateOutcome::Interrupted);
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
                return abortExit(UpdateOutcome::Interrupted);
            }
        }
        showProgress(j, count);
    }
    return std::nullopt;
}

bool FirmwareUpdate::sendFrame(const Frame& frame, std::uint8_t& ack) {
    const Frame out = masked(frame, updateMask_);
    ack = 0;
    if (!exchange_.sendReport(link::kCmdBootRecord, out.data(), kFrameLength)) return false;
    std::uint8_t reply[1] = {0};
    const bool received = exchange_.receiveReport(reply, 1) != 0;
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

void FirmwareUpdate::leaveBootMode() {
    if (!link_.adapterReady) return;
    const Frame request = endRequest();
    exchange_.sendReport(link::kCmdBootEnd, request.data(), kFrameLength);
    if (!link_.adapterReady) return;
    std::uint8_t reply[1] = {0};
    exchange_.receiveReport(reply, 1);
}

UpdateOutcome FirmwareUpdate::failAndLeave(const std::string& line, UpdateOutcome outcome) {
    leaveBootMode();
    view_.startPollTimer();
    log(line);
    return outcome;
}

// Abort exit: the poll stays stopped and its flags as they are; an adapter
// switched to mode 0 stays there until it is set up again on arrival.
UpdateOutcome FirmwareUpdate::abortExit(UpdateOutcome outcome) {
    leaveBootMode();
    log(msg::kAborted);
    return outcome;
}

UpdateOutcome FirmwareUpdate::successExit() {
    // An adapter that went away while a dialog was open took nothing and
    // cannot be told to leave boot mode: that is no success. (With frames to
    // send the first one fails instead; this catches a text with none.)
    if (!link_.adapterReady) return abortExit(UpdateOutcome::Failed);
    if (adapterModeSwitched_) setAdapterMode(link::kAdapterModeServo);
    leaveBootMode();
    // The servo restarts with its new firmware: the next poll announces it
    // afresh and reads its identity again.
    poll_.pollBusy = false;
    poll_.servoPresent = false;
    poll_.servoWasPresent = false;
    poll_.servoModel = params::ServoModel::None;
    view_.startPollTimer();
    view_.progressComplete();
    log(msg::kSuccess);
    return UpdateOutcome::Ok;
}

// The update's own form of the mode request: only bytes 0 to 2 are set, one
// reply is read, neither outcome matters.
void FirmwareUpdate::setAdapterMode(std::uint8_t mode) {
    if (link_.adapterDevice == nullptr) return;
    link_.outReport[0] = link::kReportId;
    link_.outReport[1] = link::kCmdSetAdapterMode;
    link_.outReport[2] = mode;
    link_.adapterDevice->writeReport(link_.outReport);
    link_.adapterDevice->readReport(link_.inReport);
}

}  // namespace servoprog::flows
