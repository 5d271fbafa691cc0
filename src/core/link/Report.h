// Wire format of the programming adapter: 64-byte HID reports, report ID 4 in
// byte 0, and the command codes the tool sends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace servoprog::link {

inline constexpr std::size_t kReportSize = 64;
using Report = std::array<std::uint8_t, kReportSize>;

inline constexpr std::uint8_t kReportId = 4;
inline constexpr std::uint16_t kAdapterVendorId = 0x0471;
inline constexpr std::uint16_t kAdapterProductId = 0x13AA;

// Block requests: [4, cmd, addrHi, addrLo, len, payload...]; replies carry
// [id, status, error, -, -, payload...]. So 59 payload bytes per chunk.
inline constexpr std::size_t kBlockHeaderSize = 5;
inline constexpr std::size_t kMaxChunk = kReportSize - kBlockHeaderSize;  // 59
// Raw requests (bootloader): [4, cmd, len, payload...], at most 61 bytes.
inline constexpr std::size_t kRawHeaderSize = 3;
inline constexpr std::size_t kMaxRawPayload = kReportSize - kRawHeaderSize;  // 61

namespace reply {
inline constexpr std::size_t kStatus = 1;   // 0 = request failed
inline constexpr std::size_t kError = 2;    // 0 = no error
inline constexpr std::size_t kPayload = 5;
}  // namespace reply

inline constexpr std::uint8_t kCmdIdentify = 0x8A;
inline constexpr std::uint8_t kCmdReadParams = 0xCD;
inline constexpr std::uint8_t kCmdWriteParams = 0xCB;
inline constexpr std::uint8_t kCmdDefaults = 0x5A;
inline constexpr std::uint8_t kCmdReadAdapter = 0x91;
inline constexpr std::uint8_t kCmdSetAdapterMode = 0x90;
inline constexpr std::uint8_t kCmdBootVersion = 0x80;
inline constexpr std::uint8_t kCmdBootChallenge = 0x81;
inline constexpr std::uint8_t kCmdBootRecord = 0x82;
inline constexpr std::uint8_t kCmdBootEnd = 0x83;

// The command's name for traces and logs ("identify", "read-params", ...),
// "?" for a code the tool does not send.
constexpr std::string_view commandName(std::uint8_t code) {
    struct Entry {
        std::uint8_t code;
        std::string_view name;
    };
    constexpr Entry kNames[] = {
        {kCmdIdentify, "identify"},       {kCmdReadParams, "read-params"},     {kCmdWriteParams, "write-params"},
        {kCmdDefaults, "defaults"},       {kCmdReadAdapter, "read-adapter"},   {kCmdSetAdapterMode, "set-adapter-mode"},
        {kCmdBootVersion, "boot-version"}, {kCmdBootChallenge, "boot-challenge"}, {kCmdBootRecord, "boot-record"},
        {kCmdBootEnd, "boot-end"},
    };
    for (const auto& e : kNames) {
        if (e.code == code) return e.name;
    }
    return "?";
}

// Adapter modes (first byte of the adapter's 32-byte state).
inline constexpr std::uint8_t kAdapterModeUpdate = 0;
inline constexpr std::uint8_t kAdapterModeServo = 6;
inline constexpr std::size_t kAdapterStateSize = 32;
// 0x90 carries the new mode in the address high byte: address 0x0600 = mode 6.
inline constexpr std::uint16_t kSetModeServoAddress = 0x0600;

// The servo's one-byte answer to kCmdDefaults once it has restored them.
inline constexpr std::uint8_t kDefaultsDone = 0xAA;

inline constexpr std::size_t kIdentitySize = 4;

}  // namespace servoprog::link
