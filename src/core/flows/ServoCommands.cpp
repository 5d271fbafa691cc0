/*
 * Runs the Read, Write and Default commands and checks a write by reading it back, all through the
 * report exchange. Each command first refuses when the adapter is not ready or a poll exchange
 * began and did not complete. readSettings identifies the model, reads the parameter block, keeps
 * it in lastRead_, and for decodable models fills the servo's identity and the editor.
 * writeSettings reads the servo's block afresh, lays the editor's values over it in the shared
 * block_ and writes that back. verifyWrite compares a fresh read against block_, so it tells
 * something only after writeSettings has filled block_.
 */
#include "core/flows/ServoCommands.h"

#include <cstdio>

#include "core/flows/ServoIdentity.h"
#include "core/flows/CommandMessages.h"
#include "core/params/Codecs.h"

namespace servoprog::flows {

using namespace link;

ReadOutcome ServoCommands::readSettings() {
    if (!link_.adapterReady || poll_.pollBusy) {
        view_.logAppend(msg::kReadNotReady);
        return ReadOutcome::NotReady;
    }
    std::array<std::uint8_t, kIdentitySize> identity{};
    // A failed identify read leaves the model at None and is handled exactly like no servo.
    const bool identified = exchange_.readBlock(kCmdIdentify, 0, identity.data(), kIdentitySize);
    const params::ServoModel model = identified ? params::readModel(identity.data()) : params::ServoModel::None;
    // All identity fields are cleared so that nothing from an earlier servo stays shown.
    if (model == params::ServoModel::None) {
        view_.logAppend(msg::kReadNoServo);
        poll_.servoModel = params::ServoModel::None;
        poll_.servoName.clear();
        poll_.servoFirmware.clear();
        poll_.servoManufacture.clear();
        poll_.servoSettingsShown = false;
        resetInfoLabels(view_);
        return ReadOutcome::NoServo;
    }

    poll_.servoModel = model;
    // The standard page's firmware label is the one Read sets, for every model.
    poll_.servoFirmware = firmwareVersionText(identity[1], identity[2], identity[3]);
    view_.setInfoLabel(InfoLabel::StdFirm, kFirmwareCaption + poll_.servoFirmware);
    clock_.sleepMs(kChunkPauseMs);

    params::ParameterBlock block{};
    // The block read fails without touching lastRead_, PollState's name or the editor.
    if (!exchange_.readBlock(kCmdReadParams, 0, block.data(), block.size())) {
        view_.logAppend(msg::kReadFailed);
        return ReadOutcome::Failed;
    }
    lastRead_ = block;

    const params::BlockCodec codec = params::codecOf(model);
    // The block is kept in lastRead_, but name, Default flag, editor and servoSettingsShown keep
    // whatever they held before.
    if (codec == params::BlockCodec::None) return ReadOutcome::NotDecoded;  // the 760: read, never decoded
    poll_.servoName = servoNameFromBlock(block);
    if (codec == params::BlockCodec::Standard) {
        // Read names the servo and its date on the standard page only.
        poll_.servoManufacture = manufactureDateFromBlock(block);
        view_.setInfoLabel(InfoLabel::StdName, kNameCaption + poll_.servoName);
        view_.setInfoLabel(InfoLabel::StdManuf, kManufactureCaption + poll_.servoManufacture);
    }
    poll_.defaultAvailable = params::defaultAvailableFor(model, block);
    view_.setDefaultEnabled(poll_.defaultAvailable);
    showForModel(model, editor_, block);
    poll_.servoSettingsShown = true;
    view_.logAppend(msg::kReadOk);
    return ReadOutcome::Ok;
}

WriteOutcome ServoCommands::writeSettings() {
    // Unlike Read, Write also needs a known model, because the encoder is chosen by it.
    if (!link_.adapterReady || poll_.servoModel == params::ServoModel::None || poll_.pollBusy) {
        view_.logAppend(msg::kWriteNotReady);
        return WriteOutcome::NotReady;
    }
    // The encoders lay the editor's values over the servo's own block, so
    // everything they do not govern goes back exactly as the servo holds it.
    params::ParameterBlock fresh{};
    if (!exchange_.readBlock(kCmdReadParams, 0, fresh.data(), fresh.size())) {
        view_.logAppend(msg::kWriteReadFailed);
        return WriteOutcome::ReadFailed;
    }
    // block_ is replaced before the write, so after a failed write it still holds the encoded
    // values.
    block_ = fresh;
    collectForModel(poll_.servoModel, editor_, block_);  // a 760 goes back as read

    if (!exchange_.writeBlock(kCmdWriteParams, 0, block_.data(), block_.size())) {
        view_.logAppend(msg::kWriteFailed);
        return WriteOutcome::Failed;
    }
    view_.logAppend(msg::kWriteOk);
    return WriteOutcome::Ok;
}

DefaultOutcome ServoCommands::restoreDefaults() {
    if (!link_.adapterReady || poll_.pollBusy) return DefaultOutcome::NotReady;
    // The window's Default button is disabled by the same flag; this guard
    // keeps every other road (a shortcut, servoctl) to the same rule.
    if (!poll_.defaultAvailable) return DefaultOutcome::NotAvailable;
    std::uint8_t answer = 0;
    // A reply that arrives but is not kDefaultsDone counts as a failure, just like no reply.
    if (exchange_.readBlock(kCmdDefaults, 0, &answer, 1) && answer == kDefaultsDone) {
        view_.logAppend(msg::kDefaultOk);
        return DefaultOutcome::Ok;
    }
    view_.logAppend(msg::kDefaultFailed);
    return DefaultOutcome::Failed;
}

// Gives the empty string when the bytes match, and otherwise the first differing index with both
// bytes in hex.
std::string ServoCommands::Verification::problem() const {
    if (!readBack) return "cannot read the block back";
    if (ok()) return {};
    char text[64];
    std::snprintf(text, sizeof text, "byte %d reads back 0x%02X, 0x%02X was written", firstDifference, stored, written);
    return text;
}

ServoCommands::Verification ServoCommands::verifyWrite() {
    Verification v;
    params::ParameterBlock stored{};
    // When the adapter is not ready or the read fails, v is returned with readBack still false and
    // no blocks copied.
    if (!link_.adapterReady || !exchange_.readBlock(kCmdReadParams, 0, stored.data(), stored.size())) return v;
    v.readBack = true;
    v.writtenBlock = block_;
    v.storedBlock = stored;
    // The loop stops at the first differing byte, so later differences are not reported.
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] != block_[i]) {
            v.firstDifference = static_cast<int>(i);
            v.stored = stored[i];
            v.written = block_[i];
            break;
        }
    }
    return v;
}

}  // namespace servoprog::flows
