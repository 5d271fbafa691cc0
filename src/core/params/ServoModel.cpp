/*
 * Answers questions about the servo models by scanning the kServoModels table row by row: by
 * model, by the number users and files give, by the identity bytes of a poll or a Read reply, and
 * whether the Default command applies given a block's manufacture date. Each lookup returns the
 * first matching row and falls back to nullptr, 0 or None.
 */
#include "core/params/ServoModel.h"

#include "core/params/BlockLayout.h"

namespace servoprog::params {

const ServoModelInfo* modelInfo(ServoModel model) {
    for (const auto& info : kServoModels)
        if (info.model == model) return &info;
    return nullptr;
}

int modelNumber(ServoModel model) {
    const auto* info = modelInfo(model);
    return info ? info->number : 0;
}

ServoModel modelFromNumber(int number) {
    for (const auto& info : kServoModels)
        if (info.number == number) return info.model;
    return ServoModel::None;
}

BlockCodec codecOf(ServoModel model) {
    const auto* info = modelInfo(model);
    return info ? info->codec : BlockCodec::None;
}

ServoModel polledModel(std::uint8_t identityCode, std::uint8_t versionByte2) {
    // Every match needs 6 in the version's second byte, and a row with polled false never matches,
    // so a 760 (code 2) gives None from a poll.
    for (const auto& info : kServoModels)
        if (info.polled && info.identityCode == identityCode && versionByte2 == 6) return info.model;
    return ServoModel::None;
}

ServoModel readModel(const std::uint8_t identity[4]) {
    for (const auto& info : kServoModels)
        if (identity[0] == info.identityCode && (!info.readNeedsVersion6 || identity[2] == 6)) return info.model;
    return ServoModel::None;
}

bool madeFromJuly2020(const ParameterBlock& block) {
    const unsigned year = block[offset::ManufactureYear];  // year - 2000
    const unsigned month = block[offset::ManufactureMonth];
    // Year 20 with month 6 gives false, 20 with 7 gives true, and 21 with any month gives true.
    return year > 20 || (year == 20 && month >= 7);
}

bool defaultAvailableFor(ServoModel model, const ParameterBlock& block) {
    const auto* info = modelInfo(model);
    if (info == nullptr) return false;
    switch (info->defaultRule) {
    case DefaultRule::MadeFromJuly2020: return madeFromJuly2020(block);
    case DefaultRule::Never: return false;
    }
    // Reached only when defaultRule holds a value the switch does not list.
    return false;
}

}  // namespace servoprog::params
