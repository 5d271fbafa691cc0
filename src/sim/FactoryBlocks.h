// The parameter blocks the simulated servos leave the factory with.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/link/Report.h"
#include "core/params/ParameterBlock.h"
#include "sim/SimOptions.h"

namespace servoprog::sim {

// The simulated servo keeps its settings in the block type the tool reads.
using params::ParameterBlock;

// Model code the servo reports in its identity (850 -> 3, 855 -> 4, 760 -> 2; none -> 0).
std::uint8_t identityModelCode(ServoKind kind);

// The servo's name when none is configured, e.g. "SRV850".
std::string defaultServoName(ServoKind kind);

// A plausible factory block: 500-2500 us pulse range, neutral centred,
// overload protection on, the name at 64..71 and the date at 48..50. Bytes no
// codec interprets hold a fixed pattern, so a tool that clobbers them shows.
ParameterBlock factoryBlock(ServoKind kind, const std::optional<std::string>& name,
                            const std::array<std::uint8_t, 3>& date);

}  // namespace servoprog::sim
