// The AES key of firmware files: 16 bytes. The build supplies a default (16
// copies of one byte); servoctl --key and $SERVOPROG_FIRMWARE_KEY may give
// another as 32 hexadecimal digits.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace servoprog::firmware {

inline constexpr int kFirmwareKeyLength = 16;
using FirmwareKey = std::array<std::uint8_t, kFirmwareKeyLength>;

// Sixteen copies of the build's key byte.
FirmwareKey defaultFirmwareKey();

// Exactly 32 hexadecimal digits (either case), nothing else; nullopt otherwise.
std::optional<FirmwareKey> parseFirmwareKey(std::string_view hex);

// Name of the environment variable that may override the default key.
inline constexpr const char* kFirmwareKeyVariable = "SERVOPROG_FIRMWARE_KEY";

// The key that variable names: nullopt when it is unset or empty. Throws
// std::invalid_argument, with a message fit for the user, when it holds
// anything but 32 hexadecimal digits.
std::optional<FirmwareKey> firmwareKeyFromEnvironment();

}  // namespace servoprog::firmware
