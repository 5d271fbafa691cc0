// The two parameter block codecs: model 850 (standard page) and model 855
// (compact page).
//
// Each codec comes twice: as a pure conversion between a block and a record
// of values (for servoctl and tests), and as the editor binding the window
// uses. The decoders set the editor's controls through its ordinary setters,
// step by step in a fixed order, so the controls' handlers and interlocks run
// exactly as for a user's change. The encoders never build a block from
// nothing: they lay the values over a block that already holds a servo's (or a
// file's) bytes and leave every byte and bit they do not govern alone.
#pragma once

#include <array>
#include <cstdint>

#include "core/params/BlockLayout.h"
#include "core/params/EditorModel.h"
#include "core/params/ServoModel.h"

namespace servoprog::params {

class EditorModel;


enum class PulseMode { Range, NarrowBand, SSR };

// The values of the standard page. Decoded values are raw, before any control
// clamps them (an Angle byte of 0 decodes as 0 and shows as 1).
struct StandardValues {
    bool softStart = false;
    PulseMode pulseMode = PulseMode::Range;
    int ppmRange = 0;  // pulse range position; decoded only in PulseMode::Range
    bool inversion = false;
    bool overload = false;
    // Level fields in the order L1 PWM, L1 time, L2 PWM, L2 time, L3 PWM,
    // L3 time (percent and seconds); decoded only with overload on.
    std::array<double, 6> levels{};
    int lostSignal = 0;  // lost signal item index
    int angle = 0;
    int neutral = 0;     // -128..127
    int sensitivity = 0;
    int power = 0;       // slot shown
    int damping = 0;     // slot shown
    bool slotB = false;  // AuxFlags selects slot B; decode only
};

struct CompactValues {
    bool inversion = false;
    int power = 0;   // byte 18
    int proPTL = 0;  // byte 54, tenths of a second
};

StandardValues decodeStandard(const ParameterBlock& block);
void encodeStandard(const StandardValues& values, ParameterBlock& block);
CompactValues decodeCompact(const ParameterBlock& block);
void encodeCompact(const CompactValues& values, ParameterBlock& block);

// The editor's current values as the encoders take them.
StandardValues standardValuesOf(const EditorModel& editor);
CompactValues compactValuesOf(const EditorModel& editor);

// --- Field rules ---

// Pulse range position for an UpperPulse in plain range mode: the limit in us,
// UpperPulse * 8/49 in single precision, above 2450 gives 0, above 2005 gives
// 1, else 2.
int ppmRangeForUpperPulse(std::uint16_t upperPulse);
const PulseLimits& pulseLimits(PulseMode mode, int ppmRange);

int sensitivityForCode(std::uint8_t code);        // 0x00, 0x10 -> 0; 0x20 -> 1; ...
std::uint8_t sensitivityCode(int position);       // 0 -> 0x10 ... 3 -> 0x40

int lostSignalIndex(std::uint8_t modeFlags);
std::uint8_t withLostSignal(std::uint8_t modeFlags, int index);

// Sets the inversion bit and flips the change marker whenever the bit changes.
std::uint8_t withInversion(std::uint8_t modeFlags, bool inverted);

// Overload level fields. With these exact steps every byte 0..255 decodes and
// encodes back to itself; a value typed between two steps truncates to the
// step below.
float decodeLevelPower(std::uint8_t byte);       // byte * 100 / 255, percent
std::uint8_t encodeLevelPower(double percent);
double decodeLevelTime(std::uint8_t byte);       // byte * 0.102, seconds
std::uint8_t encodeLevelTime(double seconds);
// The byte a level field's value is stored as, and the value that byte
// stands for: what the servo will hold when the field shows `value`.
std::uint8_t encodeLevel(Spin field, double value);
double levelAsStored(Spin field, double value);

// --- Editor bindings (the window's codec operations) ---

void showStandardSettings(EditorModel& editor, const ParameterBlock& block);
void collectStandardSettings(const EditorModel& editor, ParameterBlock& block);
void showCompactSettings(EditorModel& editor, const ParameterBlock& block);
void collectCompactSettings(const EditorModel& editor, ParameterBlock& block);

// The codec of a servo model: 850 and 855 decode/encode and return true; any
// other model has no codec, leaves editor and block alone and returns false.
bool showForModel(ServoModel model, EditorModel& editor, const ParameterBlock& block);
bool collectForModel(ServoModel model, const EditorModel& editor, ParameterBlock& block);

}  // namespace servoprog::params
