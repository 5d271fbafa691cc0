/*
 * Carries out the servo's Read, Write and Default commands and checks a write by reading back.
 * Read identifies the servo, records its model in the shared poll state, keeps the raw parameter
 * block in lastRead_ and decodes it into the editor for models 850 and 855. Write needs a model
 * from an earlier successful Read: it reads the block again, lays the editor's values over it with
 * collectForModel and writes the result, which stays in block_. verifyWrite then compares a fresh
 * read against block_.
 */
#include "params/commands/ServoCommands.h"

#include "link/ServoIdentity.h"
#include "params/Codecs.h"

namespace servoprog::params {

using namespace servoprog::link;

// Walks kReadModels in order and returns the servo model of the first entry whose code equals
// identity[0] and, if that entry needs version 6, whose identity[2] is 6. The order of entries
// therefore decides between entries sharing a code. 0 means unrecognised, and callers treat it as
// no servo.
int readCommandModel(const std::uint8_t identity[4]) {
    for (const auto& entry : kReadModels) {
        if (identity[0] == entry.modelCode && (!entry.needsVersion6 || identity[2] == 6)) {
            return entry.servoModel;
        }
    }
    return 0;
}

void ServoCommands::imgReadClick() {
    // Refuses while the adapter is not ready or a poll is in progress, and leaves the model, name
    // and labels as they were.
    if (!link_.AdapterReady || poll_.PollBusy) {
        view_.logAppend("Error 01:Please check connect of module!");
        return;
    }
    std::array<std::uint8_t, kIdentitySize> identity{};
    const bool identified = exchange_.ReadBlock(CmdIdentify, 0, identity.data(), kIdentitySize);
    const int model = identified ? readCommandModel(identity.data()) : 0;
    // A failed identify and an unknown model end alike. The model is cleared, so a later Write
    // refuses with error 05 until a Read succeeds.
    if (model == 0) {
        view_.logAppend("Error 02:Please check connect of module!");
        poll_.ServoModel = 0;
        poll_.ServoName.clear();
        resetInfoLabels(view_);
        return;
    }

    // Model and firmware label are set before the parameter read, so a failure at error 03 leaves
    // them updated while lastRead_ and the editor keep their old contents.
    poll_.ServoModel = model;
    // The standard page's firmware label is the one Read sets, for every model.
    view_.setInfoLabel(InfoLabel::StdFirm,
                       kFirmwareCaption + firmwareVersionText(identity[1], identity[2], identity[3]));
    clock_.sleepMs(kChunkPauseMs);

    BlockBytes block{};
    if (!exchange_.ReadBlock(CmdReadParams, 0, block.data(), kParameterBlockSize)) {
        view_.logAppend("Error 03:Can't read parameter!");
        return;
    }
    lastRead_ = block;

    // 850 fills the name and manufacture labels and enables Default according to the block's date.
    // 855 keeps the name in the poll state only, disables Default and decodes the compact layout.
    // Any other recognised model stores the block but shows and logs nothing.
    switch (model) {
    case 850:
        poll_.ServoName = servoNameFromBlock(block.data());
        view_.setInfoLabel(InfoLabel::StdName, kNameCaption + poll_.ServoName);
        view_.setInfoLabel(InfoLabel::StdManuf, kManufactureCaption + manufactureDateFromBlock(block.data()));
        view_.setDefaultEnabled(defaultAvailableForDate(block.data()));
        ShowParameters(editor_, block.data());
        view_.logAppend("Success read parameter!");
        break;
    case 855:
        poll_.ServoName = servoNameFromBlock(block.data());
        view_.setDefaultEnabled(false);
        ShowCompactParameters(editor_, block.data());
        view_.logAppend("Success read parameter!");
        break;
    default:  // 760: read but never decoded
        break;
    }
}

void ServoCommands::img5Click() {
    // The model comes from the last successful Read, so Write is refused before any Read.
    if (!link_.AdapterReady || poll_.ServoModel == 0 || poll_.PollBusy) {
        view_.logAppend("Error 05:Please check connect or module");
        return;
    }
    // The encoders lay the editor's values over the servo's own block, so
    // everything they do not govern goes back exactly as the servo holds it.
    BlockBytes fresh{};
    if (!exchange_.ReadBlock(CmdReadParams, 0, fresh.data(), kParameterBlockSize)) {
        view_.logAppend("Error 04:Can't read parameter!");
        return;
    }
    // block_ keeps exactly what is written, which verifyWrite compares with the servo's later
    // contents.
    block_ = fresh;
    collectForModel(poll_.ServoModel, editor_, block_.data());  // a 760 goes back as read

    if (exchange_.WriteBlock(CmdWriteParams, 0, block_.data(), kParameterBlockSize)) {
        view_.logAppend("Success write parameter!");
    } else {
        view_.logAppend("Error 06:Can't write parameter!");
    }
}

void ServoCommands::vgcrnrbtnCornerButton9Click() {
    if (!link_.AdapterReady || poll_.PollBusy) return;
    std::uint8_t answer = 0;
    // Default succeeds only when the one-byte answer is 0xAA. A failed exchange or any other byte
    // logs the error, while an unready adapter or busy poll returns without a log line.
    if (exchange_.ReadBlock(CmdDefaults, 0, &answer, 1) && answer == 0xAA) {
        view_.logAppend("Success to default!");
    } else {
        view_.logAppend("Error! Can't set default!");
    }
}

ServoCommands::Verification ServoCommands::verifyWrite() {
    Verification v;
    BlockBytes stored{};
    // readBack stays false when nothing could be read. Otherwise the first differing index is
    // recorded with both bytes, and a full match leaves Verification's own default difference.
    if (!link_.AdapterReady || !exchange_.ReadBlock(CmdReadParams, 0, stored.data(), kParameterBlockSize)) return v;
    v.readBack = true;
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

}  // namespace servoprog::params
