// The firmware key as servoctl --key and $SERVOPROG_FIRMWARE_KEY give it:
// exactly 32 hexadecimal digits, either case, nothing else. What is taken is
// checked digit by digit, and a taken key written out again reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "core/firmware/FirmwareKey.h"

using namespace servoprog::firmware;

namespace {
int digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto key = parseFirmwareKey(text);

    bool wellFormed = text.size() == 2 * kFirmwareKeyLength;
    for (char c : text) wellFormed = wellFormed && digit(c) >= 0;
    FUZZ_CHECK(key.has_value() == wellFormed, "a key is taken exactly when it is 32 hex digits");
    if (!key) return 0;

    for (std::size_t i = 0; i < key->size(); ++i)
        FUZZ_CHECK((*key)[i] == digit(text[2 * i]) * 16 + digit(text[2 * i + 1]), "each byte is its two digits");

    std::string written;
    for (std::uint8_t b : *key) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", b);
        written += hex;
    }
    FUZZ_CHECK(parseFirmwareKey(written) == key, "a key written out reads back the same");
    return 0;
}
