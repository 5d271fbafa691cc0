/*
 * Builds a simulated servo's factory parameter block from a per-model table of identity code,
 * default name, power and damping. The block is first filled with a byte pattern. Then the fields
 * the tool interprets are written over it, with 16-bit values stored high byte first.
 */
#include "sim/FactoryBlocks.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace servoprog::sim {
namespace {

struct ModelFacts {
    ServoKind kind;
    std::uint8_t code;
    const char* name;
    std::uint8_t power;    // PWM power of all four slots
    std::uint16_t damping;
};

constexpr ModelFacts kModels[] = {
    {ServoKind::M850, 3, "SRV850", 200, 300},
    {ServoKind::M855, 4, "SRV855", 180, 260},
    {ServoKind::M760, 2, "SRV760", 220, 320},
    {ServoKind::None, 0, "", 0, 0},
};

const ModelFacts& facts(ServoKind kind) {
    return *std::find_if(std::begin(kModels), std::end(kModels), [kind](const ModelFacts& f) { return f.kind == kind; });
}

void put16(ParameterBlock& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    // High byte first: 15312 (0x3BD0) puts 0x3B at the first offset and 0xD0 at the next.
    b[at + 1] = static_cast<std::uint8_t>(v & 0xFF);
}

}  // namespace

std::uint8_t identityModelCode(ServoKind kind) { return facts(kind).code; }

std::string defaultServoName(ServoKind kind) { return facts(kind).name; }

ParameterBlock factoryBlock(ServoKind kind, const std::optional<std::string>& name,
                            const std::array<std::uint8_t, 3>& date) {
    const auto& f = facts(kind);
    ParameterBlock b{};
    // Byte i gets (7i + 3) mod 256, so byte 40 gets 27; every later assignment overwrites the
    // pattern.
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);

    // 2500 × 49 / 8 = 15312.5, truncated; likewise 500 gives 3062.
    put16(b, 0, 15312);  // upper pulse limit 2500 us in 8/49 us ticks
    put16(b, 2, 3062);   // lower pulse limit 500 us
    b[4] = b[5] = 128;   // angle and its copy
    b[6] = 128;          // neutral offset 0
    b[12] = 0x20;        // sensitivity step 2
    // For the 850 this gives 180 here and 200 in bytes 17 to 19.
    b[15] = static_cast<std::uint8_t>(f.power - 20);
    b[17] = b[18] = b[19] = f.power;
    for (std::size_t at : {10u, 39u, 41u, 43u}) put16(b, at, f.damping);
    b[37] = 0x80;  // overload protection on, release on lost signal, not inverted
    b[38] = 0x00;  // slot A shown
    b[48] = date[0];
    b[49] = date[1];
    b[50] = date[2];
    const std::pair<std::uint8_t, std::uint8_t> levels[] = {{153, 30}, {102, 60}, {51, 100}};
    for (std::size_t i = 0; i < 3; ++i) {
        b[53 + 2 * i] = levels[i].first;
        b[54 + 2 * i] = levels[i].second;
    }
    const std::string servoName = name.value_or(f.name);
    // Eight bytes, zero-padded and cut at eight characters: "SRV850" leaves bytes 70 and 71 at 0.
    for (std::size_t i = 0; i < 8; ++i) b[64 + i] = i < servoName.size() ? static_cast<std::uint8_t>(servoName[i]) : 0;
    return b;
}

}  // namespace servoprog::sim
