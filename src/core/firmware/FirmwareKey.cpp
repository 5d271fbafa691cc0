#include "firmware/FirmwareKey.h"

#include "firmware/HexPairs.h"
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

}  // namespace servoprog::firmware
