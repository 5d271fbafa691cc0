// Two hexadecimal digits of a firmware text line read as one byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace servoprog::firmware {

inline constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The byte written by the characters at `offset` and `offset + 1` (counted
// from 0), or nullopt when the line is too short or either is not a hex digit.
inline std::optional<std::uint8_t> hexPairAt(std::string_view line, std::size_t offset) {
    if (offset + 1 >= line.size()) return std::nullopt;
    const int high = hexDigitValue(line[offset]);
    const int low = hexDigitValue(line[offset + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    return static_cast<std::uint8_t>(high << 4 | low);
}

}  // namespace servoprog::firmware
