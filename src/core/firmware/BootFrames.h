// The 22-byte frames the bootloader takes with kCmdBootRecord, built in a
// 64-byte buffer filled with 0xFF:
//
//   erase frame   0x0A, the two erase bytes, 19 random bytes
//   record frame  0x3A, then pair k of the data record in byte k + 1 (LL,
//                 address, type, data, checksum). With LL of 16 or less the
//                 bytes from LL + 5 (where the checksum stands) to 21 are
//                 random, so the checksum itself never travels; with LL 17 or
//                 more the frame is bytes 0 to 21 as they stand.
//
// The bootloader acknowledges an erase frame with 0x55 and a record frame with
// the record's checksum. Random bytes lie in 0..254; every frame is XORed with
// the mask agreed in the handshake before it is sent.
#pragma once

#include <array>
#include <cstdint>
#include <random>

#include "core/firmware/FirmwareLines.h"

namespace servoprog::firmware {

inline constexpr std::size_t kFrameSize = 22;
using Frame = std::array<std::uint8_t, kFrameSize>;

inline constexpr std::uint8_t kEraseFrameTag = 0x0A;
inline constexpr std::uint8_t kRecordFrameTag = 0x3A;
inline constexpr std::uint8_t kEraseAck = 0x55;
inline constexpr std::size_t kFrameBufferSize = 64;
inline constexpr std::uint8_t kBufferFill = 0xFF;
// Data records of up to this many bytes get the random fill.
inline constexpr std::size_t kMaxFilledDataBytes = 16;
// The most data bytes one frame carries: 22 less tag, LL, address and type.
inline constexpr std::size_t kMaxFrameDataBytes = kFrameSize - 5;  // 17

// Where the frames' random bytes come from. Tests put in a source of their own.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual std::uint32_t next() = 0;
    // One random frame byte: 0 to 254, never 255.
    std::uint8_t fillByte() { return static_cast<std::uint8_t>(next() % 255u); }
};

class SeededRandom final : public RandomSource {
public:
    SeededRandom() : engine_(std::random_device{}()) {}
    explicit SeededRandom(std::uint32_t seed) : engine_(seed) {}
    std::uint32_t next() override { return static_cast<std::uint32_t>(engine_()); }

private:
    std::mt19937 engine_;
};

Frame buildEraseFrame(const std::array<std::uint8_t, 2>& eraseBytes, RandomSource& random);

struct RecordFrame {
    Frame frame;
    std::uint8_t expectedAck;  // the record's checksum
};
RecordFrame buildRecordFrame(const DataRecord& record, RandomSource& random);

// The 22 random bytes of the handshake.
Frame buildChallenge(RandomSource& random);

// frame XOR mask, byte by byte.
Frame masked(const Frame& frame, const Frame& mask);

}  // namespace servoprog::firmware
