/*
 * Converts between the servo's parameter block and the editor's controls.
 * decodeStandard/encodeStandard and decodeCompact/encodeCompact turn the block's bytes into value
 * structs and back. standardValuesOf and compactValuesOf fill those structs from an EditorModel,
 * and the show/collect bindings chain these steps. showForModel and collectForModel pick the
 * standard or compact path from codecOf(model). Encoders change the block in place, starting from
 * its current bytes, so bits and bytes they do not set keep the values the caller passed in.
 */
#include "core/params/Codecs.h"

#include <algorithm>
#include <cmath>

#include "core/params/EditorModel.h"

namespace servoprog::params {
namespace {

// Keeps the low 8 bits, so out-of-range values wrap; for example, 300 becomes 44 and -1 becomes
// 255.
constexpr std::uint8_t low8(long long value) { return static_cast<std::uint8_t>(value & 0xFF); }

// Keeps a float-to-integer conversion defined for any value a field may hold.
long long toInteger(double value) {
    // NaN and infinities become 0. Anything beyond ±1e15 is clamped first, because casting an
    // out-of-range double is undefined.
    if (!std::isfinite(value)) return 0;
    return static_cast<long long>(std::clamp(value, -1e15, 1e15));
}

}  // namespace

// --- Field rules ---

int ppmRangeForUpperPulse(std::uint16_t upperPulse) {
    // Converts ticks to microseconds. The three kRangeLimits upper values give about 2499.9,
    // 2099.9 and 1899.9 us, which fall on positions 0, 1 and 2. Any other pulse maps to the
    // nearest band by these thresholds.
    const float us = static_cast<float>(upperPulse * 8) / 49.0f;
    if (us > 2450.0f) return 0;
    if (us > 2005.0f) return 1;
    return 2;
}

const PulseLimits& pulseLimits(PulseMode mode, int ppmRange) {
    switch (mode) {
    case PulseMode::NarrowBand: return kNarrowBandLimits;
    case PulseMode::SSR: return kSsrLimits;
    case PulseMode::Range: break;
    }
    // Any range outside 0 and 1, negative included, uses the last entry, as BlockLayout.h states.
    return ppmRange == 0 || ppmRange == 1 ? kRangeLimits[ppmRange] : kRangeLimits[2];
}

int sensitivityForCode(std::uint8_t code) {
    const int n = code >> 4;
    // The high nibble minus one, floored at 0. Codes 0x00 and 0x10 both give 0, and 0x40 gives 3.
    return n <= 1 ? 0 : n - 1;
}

// The inverse of sensitivityForCode for positions 0..14: position 3 stores 0x40, which decodes
// back to 3. The low nibble is always written as zero.
std::uint8_t sensitivityCode(int position) { return low8((position + 1) * 16); }

int lostSignalIndex(std::uint8_t modeFlags) {
    if (!(modeFlags & mode::LostSignalHigh)) return 0;
    // LostSignalLow matters only together with LostSignalHigh: High alone gives 1, both give 2,
    // and Low alone reads as 0.
    return modeFlags & mode::LostSignalLow ? 2 : 1;
}

std::uint8_t withLostSignal(std::uint8_t modeFlags, int index) {
    std::uint8_t flags = modeFlags & ~(mode::LostSignalHigh | mode::LostSignalLow);
    if (index == 0) return flags;
    flags |= mode::LostSignalHigh;
    // Any index other than 0 or 1 is encoded as 2.
    if (index != 1) flags |= mode::LostSignalLow;
    return flags;
}

std::uint8_t withInversion(std::uint8_t modeFlags, bool inverted) {
    const bool stored = modeFlags & mode::Inversion;
    if (stored == inverted) return modeFlags;
    // Inversion and its marker are toggled together, and only when the stored state differs.
    // Rewriting the same setting leaves the marker untouched.
    return modeFlags ^ (mode::Inversion | mode::InversionMarker);
}

// Byte 127 decodes to about 49.8 %, and 255 to 100 %.
float decodeLevelPower(std::uint8_t byte) { return static_cast<float>(byte * 100.0L / 255.0L); }

std::uint8_t encodeLevelPower(double percent) {
    // nearbyint rounds halves to even in the default rounding mode.
    return low8(toInteger(std::nearbyint(percent * 255.0)) / 100);
}

// Each step is 0.102 s; byte 10 is 1.02 s.
double decodeLevelTime(std::uint8_t byte) { return byte * 0.102; }

std::uint8_t encodeLevelTime(double seconds) {
    // Dividing by 0.102 done as times 500/51. Truncation rounds down, so 1.0 s gives 9.80 and
    // stores 9, which reads back as 0.918 s.
    const float steps = static_cast<float>(seconds * 500.0 / 51.0);
    return low8(toInteger(std::trunc(steps)));
}

namespace {
bool isPowerLevel(Spin field) { return field == Spin::L1PWM || field == Spin::L2PWM || field == Spin::L3PWM; }
}  // namespace

std::uint8_t encodeLevel(Spin field, double value) {
    return isPowerLevel(field) ? encodeLevelPower(value) : encodeLevelTime(value);
}

// The value the field will show after a round trip through the block; for example, a time of 1.0 s
// becomes 0.918 s.
double levelAsStored(Spin field, double value) {
    const std::uint8_t byte = encodeLevel(field, value);
    return isPowerLevel(field) ? decodeLevelPower(byte) : decodeLevelTime(byte);
}

// --- Pure conversions ---

StandardValues decodeStandard(const ParameterBlock& block) {
    StandardValues v;
    const std::uint8_t flags = block[offset::ModeFlags];
    v.softStart = flags & mode::SoftStart;
    // NarrowBand is tested first, so it wins when both mode bits are set. ppmRange is derived only
    // in Range mode.
    if (flags & mode::NarrowBand) {
        v.pulseMode = PulseMode::NarrowBand;
    } else if (flags & mode::SSR) {
        v.pulseMode = PulseMode::SSR;
    } else {
        v.pulseMode = PulseMode::Range;
        v.ppmRange = ppmRangeForUpperPulse(read16(block, offset::UpperPulse));
    }
    v.inversion = flags & mode::Inversion;
    v.overload = flags & mode::Overload;
    // Level bytes are decoded only with overload protection on. levels[i] pairs with
    // kLevelOffsets[i], so even indexes are power and odd indexes are time.
    if (v.overload) {
        for (std::size_t i = 0; i < kLevelOffsets.size(); ++i) {
            const std::uint8_t byte = block[kLevelOffsets[i]];
            v.levels[i] = i % 2 == 0 ? decodeLevelPower(byte) : decodeLevelTime(byte);
        }
    }
    v.lostSignal = lostSignalIndex(flags);
    v.angle = block[offset::Angle];
    // For example, a stored byte of 108 gives a neutral of -20.
    v.neutral = block[offset::NeutralOffset] - 128;
    v.sensitivity = sensitivityForCode(block[offset::SensitivityCode]);
    v.slotB = block[offset::AuxFlags] & aux::ShowSlotB;
    // The editor shows slot B when AuxFlags asks for it and slot A otherwise. Both slots store
    // power without a bias.
    const PowerDampingSlot& slot = kSlots[v.slotB ? 1 : 0];
    v.power = block[slot.power];
    v.damping = read16(block, slot.damping);
    return v;
}

void encodeStandard(const StandardValues& v, ParameterBlock& block) {
    // Starts from the stored flags, so InversionMarker and any bit not handled here are kept.
    std::uint8_t flags = block[offset::ModeFlags];
    flags = v.softStart ? flags | mode::SoftStart : flags & ~mode::SoftStart;

    flags &= ~(mode::NarrowBand | mode::SSR);
    if (v.pulseMode == PulseMode::NarrowBand) flags |= mode::NarrowBand;
    if (v.pulseMode == PulseMode::SSR) flags |= mode::SSR;
    // The pulse limits are rewritten on every encode, even when the mode did not change.
    const PulseLimits& limits = pulseLimits(v.pulseMode, v.ppmRange);
    write16(block, offset::UpperPulse, limits.upper);
    write16(block, offset::LowerPulse, limits.lower);

    block[offset::Angle] = low8(v.angle);
    // Both copies of the angle always get the same byte.
    block[offset::AngleCopy] = low8(v.angle);

    flags = withInversion(flags, v.inversion);

    if (v.overload) {
        flags |= mode::Overload;
        for (std::size_t i = 0; i < kLevelOffsets.size(); ++i)
            block[kLevelOffsets[i]] = i % 2 == 0 ? encodeLevelPower(v.levels[i]) : encodeLevelTime(v.levels[i]);
    } else {
        // Turning overload off clears only the flag; the level bytes keep their old values.
        flags &= ~mode::Overload;
    }

    flags = withLostSignal(flags, v.lostSignal);
    block[offset::ModeFlags] = flags;

    block[offset::NeutralOffset] = low8(v.neutral + 128);
    block[offset::SensitivityCode] = sensitivityCode(v.sensitivity);
    for (const PowerDampingSlot& slot : kSlots) {
        // Every slot gets the editor's single power and damping. Slot D's bias stores power 100 as
        // 80.
        block[slot.power] = low8(v.power + slot.powerBias);
        write16(block, slot.damping, static_cast<unsigned>(v.damping) & 0xFFFF);
    }
}

CompactValues decodeCompact(const ParameterBlock& block) {
    return {static_cast<bool>(block[offset::ModeFlags] & mode::Inversion), block[offset::CompactPower],
            block[offset::CompactProPTL]};
}

void encodeCompact(const CompactValues& v, ParameterBlock& block) {
    block[offset::ModeFlags] = withInversion(block[offset::ModeFlags], v.inversion);
    block[offset::CompactPower] = low8(v.power);
    block[offset::CompactProPTL] = low8(v.proPTL);
}

StandardValues standardValuesOf(const EditorModel& e) {
    StandardValues v;
    v.softStart = e.isChecked(CheckBox::SoftStart);
    // NarrowBand wins over SSR here too, matching the decoder.
    v.pulseMode = e.isChecked(CheckBox::NarrowBand)    ? PulseMode::NarrowBand
                  : e.isChecked(CheckBox::SSR) ? PulseMode::SSR
                                               : PulseMode::Range;
    v.ppmRange = e.position(TrackBar::PpmRange);
    v.inversion = e.isChecked(CheckBox::Inversion);
    v.overload = e.isChecked(CheckBox::OverloadProtection);
    // Spin values are read even with overload off; encodeStandard ignores them in that case.
    for (std::size_t i = 0; i < kAllSpins.size(); ++i) v.levels[i] = e.spinValue(kAllSpins[i]);
    v.lostSignal = e.itemIndex(Combo::LostSignal);
    v.angle = e.position(TrackBar::Angle);
    v.neutral = e.position(TrackBar::Neutral);
    v.sensitivity = e.position(TrackBar::Sensitivity);
    v.power = e.position(TrackBar::PWM);
    v.damping = e.position(TrackBar::Damping);
    return v;
}

CompactValues compactValuesOf(const EditorModel& e) {
    return {e.isChecked(CheckBox::CompactInversion), e.position(TrackBar::CompactPower), e.position(TrackBar::ProPtl)};
}

// --- Editor bindings ---

void showStandardSettings(EditorModel& e, const ParameterBlock& block) {
    const StandardValues v = decodeStandard(block);
    e.setChecked(CheckBox::SoftStart, v.softStart);

    // The mode check boxes interlock and rescale the angle; the block's own
    // angle is set afterwards, so it wins whatever they did.
    switch (v.pulseMode) {
    case PulseMode::NarrowBand:
        e.setChecked(CheckBox::SSR, false);
        e.setChecked(CheckBox::NarrowBand, true);
        e.setVisible(TrackBar::PpmRange, false);
        e.setCaption(Label::PpmRange, "PPM Range: 450~1050 us");
        break;
    case PulseMode::SSR:
        e.setChecked(CheckBox::NarrowBand, false);
        e.setChecked(CheckBox::SSR, true);
        e.setVisible(TrackBar::PpmRange, false);
        e.setCaption(Label::PpmRange, "PPM Range: 130~470 us");
        break;
    case PulseMode::Range:
        e.setChecked(CheckBox::SSR, false);
        e.setChecked(CheckBox::NarrowBand, false);
        e.setVisible(TrackBar::PpmRange, false);
        e.setPosition(TrackBar::PpmRange, v.ppmRange);
        break;
    }

    e.setChecked(CheckBox::Inversion, v.inversion);

    // With overload protection off the level fields keep their values.
    e.setChecked(CheckBox::OverloadProtection, v.overload);
    // The fields are disabled without overload protection, but their values are still collected
    // and then ignored.
    for (Spin s : kAllSpins) e.setEnabled(s, v.overload);
    if (v.overload)
        for (std::size_t i = 0; i < kAllSpins.size(); ++i) e.setSpinValue(kAllSpins[i], v.levels[i]);

    e.setItemIndex(Combo::LostSignal, v.lostSignal);
    e.setPosition(TrackBar::Angle, v.angle);
    e.setPosition(TrackBar::Neutral, v.neutral);
    e.setPosition(TrackBar::Sensitivity, v.sensitivity);
    e.setPosition(TrackBar::PWM, v.power);
    e.setPosition(TrackBar::Damping, v.damping);
}

void collectStandardSettings(const EditorModel& e, ParameterBlock& block) { encodeStandard(standardValuesOf(e), block); }

void showCompactSettings(EditorModel& e, const ParameterBlock& block) {
    const CompactValues v = decodeCompact(block);
    e.setChecked(CheckBox::CompactInversion, v.inversion);
    e.setPosition(TrackBar::CompactPower, v.power);
    e.setPosition(TrackBar::ProPtl, v.proPTL);
}

void collectCompactSettings(const EditorModel& e, ParameterBlock& block) {
    encodeCompact(compactValuesOf(e), block);
}

bool showForModel(ServoModel model, EditorModel& editor, const ParameterBlock& block) {
    // BlockCodec::None returns false and leaves both the editor and the block untouched.
    switch (codecOf(model)) {
    case BlockCodec::Standard: showStandardSettings(editor, block); return true;
    case BlockCodec::Compact: showCompactSettings(editor, block); return true;
    case BlockCodec::None: return false;
    }
    return false;
}

bool collectForModel(ServoModel model, const EditorModel& editor, ParameterBlock& block) {
    // Same selection as showForModel; None leaves the block as it was.
    switch (codecOf(model)) {
    case BlockCodec::Standard: collectStandardSettings(editor, block); return true;
    case BlockCodec::Compact: collectCompactSettings(editor, block); return true;
    case BlockCodec::None: return false;
    }
    return false;
}

}  // namespace servoprog::params
