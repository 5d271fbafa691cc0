/*
 * Supplies the firmware AES key: either the build's byte repeated, or a key parsed from 32
 * hexadecimal digits taken from the environment.
 */
#include "core/firmware/FirmwareKey.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "core/firmware/HexPairs.h"
#include "servoprog/BuildSettings.h"

namespace servoprog::firmware {

FirmwareKey defaultFirmwareKey() {
    FirmwareKey key;
    key.fill(build::kFirmwareKeyByte);
    return key;
}

std::optional<FirmwareKey> parseFirmwareKey(std::string_view hex) {
    FirmwareKey key;
    if (hex.size() != 2 * key.size()) return std::nullopt;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const auto byte = hexPairAt(hex, 2 * i);
        if (!byte) return std::nullopt;
        key[i] = *byte;
    }
    return key;
}

std::optional<FirmwareKey> firmwareKeyFromEnvironment() {
    const char* value = std::getenv(kFirmwareKeyVariable);
    // Unset or empty means no override; a value that is set but malformed throws rather than
    // quietly falling back to the default.
    if (value == nullptr || *value == '\0') return std::nullopt;
    if (auto key = parseFirmwareKey(value)) return key;
    throw std::invalid_argument(std::string(kFirmwareKeyVariable) + " needs exactly 32 hexadecimal digits (16 bytes)");
}

}  // namespace servoprog::firmware
