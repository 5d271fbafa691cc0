// The servo's parameter block: the 95 bytes that Read fetches, Write sends,
// the codecs decode and a .svo file holds byte for byte. The simulated servo
// keeps its settings in the same type.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace servoprog::params {

inline constexpr std::size_t kParameterBlockSize = 95;
using ParameterBlock = std::array<std::uint8_t, kParameterBlockSize>;

}  // namespace servoprog::params
