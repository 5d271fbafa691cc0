// The servo models the tool knows, one row each: how the identity reply names
// the model, whether the presence poll and Read recognise it, which codec (and
// so which settings page) its block has, and when it takes the Default
// command.
#pragma once

#include <cstdint>

#include "core/params/ParameterBlock.h"

namespace servoprog::params {

enum class ServoModel { None, Model850, Model855, Model760 };

// How a model's block is decoded: the standard page's codec, the compact
// page's, or not at all (read and written back as it is).
enum class BlockCodec { Standard, Compact, None };

enum class DefaultRule {
    Never,
    MadeFromJuly2020,  // servos made in July 2020 or later have the command
};

struct ServoModelInfo {
    ServoModel model;
    int number;                 // how users, files and the log name the model: 850
    std::uint8_t identityCode;  // first byte of the identity reply
    // The poll always wants 6 in the firmware version's second byte; Read
    // wants it for some models only.
    bool polled;
    bool readNeedsVersion6;
    BlockCodec codec;
    DefaultRule defaultRule;
};

inline constexpr ServoModelInfo kServoModels[] = {
    {ServoModel::Model850, 850, 3, true, true, BlockCodec::Standard, DefaultRule::MadeFromJuly2020},
    {ServoModel::Model855, 855, 4, true, false, BlockCodec::Compact, DefaultRule::Never},
    {ServoModel::Model760, 760, 2, false, true, BlockCodec::None, DefaultRule::Never},
};

// The row of a model; nullptr for ServoModel::None.
const ServoModelInfo* modelInfo(ServoModel model);
// 850, 855, 760; 0 for none.
int modelNumber(ServoModel model);
// The model a user or a file names by its number; None when unknown.
ServoModel modelFromNumber(int number);
BlockCodec codecOf(ServoModel model);

// The model a poll reply names: its identity code and the second byte of its
// firmware version.
ServoModel polledModel(std::uint8_t identityCode, std::uint8_t versionByte2);
// The model the Read command's identity block names (code, then the three
// firmware version bytes).
ServoModel readModel(const std::uint8_t identity[4]);

// Whether this servo takes the Default command, by its model's rule and the
// manufacture date in its block.
bool defaultAvailableFor(ServoModel model, const ParameterBlock& block);
bool madeFromJuly2020(const ParameterBlock& block);

}  // namespace servoprog::params
