// The servo's 95-byte parameter block as the tool reads and writes it.
//
// Values of two bytes are big-endian and unsigned. The tool interprets only the
// places named here; every other byte belongs to the servo and passes through
// every encode unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/params/ParameterBlock.h"

namespace servoprog::params {

// Offsets of the model-850 layout.
namespace offset {
inline constexpr std::size_t UpperPulse = 0;        // 16 bits, ticks of 8/49 us
inline constexpr std::size_t LowerPulse = 2;        // 16 bits, same unit
inline constexpr std::size_t Angle = 4;             // travel, 1..255
inline constexpr std::size_t AngleCopy = 5;         // second copy of Angle
inline constexpr std::size_t NeutralOffset = 6;     // offset + 128
inline constexpr std::size_t DampingA = 10;         // 16 bits
inline constexpr std::size_t SensitivityCode = 12;  // step in the high nibble
inline constexpr std::size_t PowerD = 15;           // power - 20
inline constexpr std::size_t PowerC = 17;
inline constexpr std::size_t PowerA = 18;
inline constexpr std::size_t PowerB = 19;
inline constexpr std::size_t ModeFlags = 37;
inline constexpr std::size_t AuxFlags = 38;         // read only
inline constexpr std::size_t DampingB = 39;         // 16 bits
inline constexpr std::size_t DampingC = 41;         // 16 bits
inline constexpr std::size_t DampingD = 43;         // 16 bits
inline constexpr std::size_t ManufactureDay = 48;
inline constexpr std::size_t ManufactureMonth = 49;
inline constexpr std::size_t ManufactureYear = 50;  // year - 2000
inline constexpr std::size_t Level1Power = 53;      // 255 = 100 %
inline constexpr std::size_t Level1Time = 54;       // units of 0.102 s
inline constexpr std::size_t Level2Power = 55;
inline constexpr std::size_t Level2Time = 56;
inline constexpr std::size_t Level3Power = 57;
inline constexpr std::size_t Level3Time = 58;
inline constexpr std::size_t NameChars = 64;        // 8 chars, 0 ends early, '*' shows as blank
inline constexpr std::size_t NameLength = 8;

// The model-855 layout shares the block: its power sits where PowerA is and
// its "ProPTL" time, in tenths of a second, where Level1Time is.
inline constexpr std::size_t CompactPower = PowerA;
inline constexpr std::size_t CompactProPTL = Level1Time;
}  // namespace offset

// Bits of ModeFlags.
namespace mode {
inline constexpr std::uint8_t InversionMarker = 0x01;  // flipped whenever Inversion changes
inline constexpr std::uint8_t Inversion = 0x02;
inline constexpr std::uint8_t SSR = 0x04;
inline constexpr std::uint8_t NarrowBand = 0x08;       // wins over SSR when both are set
inline constexpr std::uint8_t SoftStart = 0x10;
inline constexpr std::uint8_t LostSignalLow = 0x20;
inline constexpr std::uint8_t LostSignalHigh = 0x40;
inline constexpr std::uint8_t Overload = 0x80;
}  // namespace mode

// Bits of AuxFlags.
namespace aux {
inline constexpr std::uint8_t ShowSlotB = 0x40;  // the editor shows slot B instead of slot A
}  // namespace aux

// The block keeps power and damping in four slots; the editor shows one and
// writes its values into all four. Slot D stores the power minus 20.
struct PowerDampingSlot {
    std::size_t power;
    std::size_t damping;
    int powerBias;
};
inline constexpr std::array<PowerDampingSlot, 4> kSlots{{
    {offset::PowerA, offset::DampingA, 0},
    {offset::PowerB, offset::DampingB, 0},
    {offset::PowerC, offset::DampingC, 0},
    {offset::PowerD, offset::DampingD, -20},
}};

// The three overload levels: PWM limit and time bytes, in the order of the
// editor's level fields (L1 PWM, L1 time, L2 PWM, ...).
inline constexpr std::array<std::size_t, 6> kLevelOffsets{
    offset::Level1Power, offset::Level1Time, offset::Level2Power,
    offset::Level2Time,  offset::Level3Power, offset::Level3Time};

// Input pulse limits, in ticks of 8/49 us (limit in us times 6.125, the
// fraction dropped).
struct PulseLimits {
    std::uint16_t upper;
    std::uint16_t lower;
};
inline constexpr PulseLimits kNarrowBandLimits{6431, 2756};  // 450..1050 us
inline constexpr PulseLimits kSsrLimits{2878, 796};          // 130..470 us
// By pulse range position; any other position writes the last entry.
inline constexpr std::array<PulseLimits, 3> kRangeLimits{{
    {15312, 3062},  // 500..2500 us
    {12862, 5512},  // 900..2100 us
    {11637, 6737},  // 1100..1900 us
}};

inline std::uint16_t read16(const ParameterBlock& block, std::size_t at) {
    return static_cast<std::uint16_t>(block[at] << 8 | block[at + 1]);
}

inline void write16(ParameterBlock& block, std::size_t at, unsigned value) {
    block[at] = static_cast<std::uint8_t>(value >> 8);
    block[at + 1] = static_cast<std::uint8_t>(value);
}

}  // namespace servoprog::params
