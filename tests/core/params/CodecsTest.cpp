/*
 * Tests the two parameter-block codecs against the editor model: the show functions decode a
 * ParameterBlock into the editor's controls, and the collect functions encode the controls back
 * into the block. StandardCodecTest refreshes a fresh EditorModel and fills the block with a
 * non-uniform pattern, so any byte a codec rewrites when it should leave it alone stands out.
 * Decode tests check control positions, captions and enabled states, and use EditorRecorder to
 * check the order in which handlers fire. Encode tests check exact bytes and bits. Masks of
 * governed bits back a randomized check that encoding touches nothing else and that a written
 * block round-trips to itself.
 */
#include "core/params/Codecs.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "EditorRecorder.h"
#include "core/params/EditorModel.h"

namespace servoprog::params {
namespace {

using testing::EditorRecorder;

// Fills each byte with 0xA5 XOR seven times its index, cut to a byte, so neighbouring bytes differ
// (byte 0 is 0xA5, byte 1 is 0xA2) and a shifted or swapped write cannot match by accident.
ParameterBlock patternBlock() {
    ParameterBlock b{};
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(0xA5 ^ (i * 7));
    return b;
}

// Bits each encoder may change; every other bit must pass through.
ParameterBlock standardGovernedBits() {
    ParameterBlock m{};
    // Two-byte fields such as the pulses and damping slots claim both their bytes; the next loops
    // claim single bytes and the overload level bytes.
    for (std::size_t at : {offset::UpperPulse, offset::LowerPulse, offset::DampingA, offset::DampingB,
                           offset::DampingC, offset::DampingD})
        m[at] = m[at + 1] = 0xFF;
    for (std::size_t at : {offset::Angle, offset::AngleCopy, offset::NeutralOffset, offset::SensitivityCode,
                           offset::PowerA, offset::PowerB, offset::PowerC, offset::PowerD, offset::ModeFlags})
        m[at] = 0xFF;
    for (std::size_t at : kLevelOffsets) m[at] = 0xFF;
    return m;
}

// The compact encoder may change only the inversion bit and its marker bit in the mode byte, plus
// the whole compact power and ProPTL bytes.
ParameterBlock compactGovernedBits() {
    ParameterBlock m{};
    m[offset::ModeFlags] = mode::Inversion | mode::InversionMarker;
    m[offset::CompactPower] = 0xFF;
    m[offset::CompactProPTL] = 0xFF;
    return m;
}

class StandardCodecTest : public ::testing::Test {
protected:
    // startupRefresh runs first, so captions hold formatted values before any test decodes or
    // encodes.
    StandardCodecTest() { editor.startupRefresh(); }
    void decode() { showStandardSettings(editor, block); }
    void encode() { collectStandardSettings(editor, block); }
    EditorModel editor;
    ParameterBlock block = patternBlock();
};

// The thresholds from the table: upper pulses of 15007 and above select position 0, 12281 to 15006
// select 1, and 12280 or less select 2. The helper and a full decode must agree.
TEST_F(StandardCodecTest, UpperPulseThresholdsInRangeMode) {
    struct Case {
        std::uint16_t upper;
        int position;
    };
    for (const Case& c : std::vector<Case>{{15000, 1},
                                           {12300, 1},
                                           {12270, 2},
                                           {15006, 1},
                                           {15007, 0},
                                           {12280, 2},
                                           {12281, 1},
                                           {15312, 0},
                                           {0, 2},
                                           {0xFFFF, 0}}) {
        SCOPED_TRACE(c.upper);
        EXPECT_EQ(ppmRangeForUpperPulse(c.upper), c.position);
        editor.setPosition(TrackBar::PpmRange, c.position == 1 ? 0 : 1);  // make the decode move it
        // Clearing the mode byte keeps NarrowBand and SSR out of the way, since a mode decode
        // leaves the PPM position alone.
        block[offset::ModeFlags] = 0;
        write16(block, offset::UpperPulse, c.upper);
        decode();
        EXPECT_EQ(editor.position(TrackBar::PpmRange), c.position);
        // The decode may move the range slider, but the slider must stay hidden.
        EXPECT_FALSE(editor.isVisible(TrackBar::PpmRange));
    }
}

// Each case ticks at most one mode, and the PPM position then picks the pulse pair. For the three
// range positions, upper plus lower is 18374 each time (15312+3062, 12862+5512, 11637+6737). Each
// of those upper values decodes back to its own position under the thresholds tested above.
TEST_F(StandardCodecTest, PulseLimitsPerMode) {
    struct Case {
        bool nb, ssr;
        int ppm;
        std::uint16_t upper, lower;
        std::uint8_t modeBits;
    };
    for (const Case& c : std::vector<Case>{{true, false, 0, 6431, 2756, mode::NarrowBand},
                                           {false, true, 0, 2878, 796, mode::SSR},
                                           {false, false, 0, 15312, 3062, 0},
                                           {false, false, 1, 12862, 5512, 0},
                                           {false, false, 2, 11637, 6737, 0}}) {
        EditorModel e;
        e.setPosition(TrackBar::PpmRange, c.ppm);
        e.setChecked(CheckBox::NarrowBand, c.nb);
        e.setChecked(CheckBox::SSR, c.ssr);
        ParameterBlock b = patternBlock();
        // Both mode bits start set, so the test proves that encode clears the bit of the unticked
        // box rather than only setting the ticked one.
        b[offset::ModeFlags] |= mode::NarrowBand | mode::SSR;
        collectStandardSettings(e, b);
        EXPECT_EQ(read16(b, offset::UpperPulse), c.upper);
        EXPECT_EQ(read16(b, offset::LowerPulse), c.lower);
        EXPECT_EQ(b[offset::ModeFlags] & (mode::NarrowBand | mode::SSR), c.modeBits);
    }
}

// A block with both mode bits is read as narrow band: SSR ends unticked and disabled. The angle
// still shows the raw byte 90, because the angle handler runs after the narrow-band step.
TEST_F(StandardCodecTest, BothModeBitsDecodeAsNarrowBandAndReencodeClearsSsr) {
    block[offset::ModeFlags] = mode::NarrowBand | mode::SSR;
    block[offset::Angle] = 90;
    decode();
    EXPECT_TRUE(editor.isChecked(CheckBox::NarrowBand));
    EXPECT_FALSE(editor.isChecked(CheckBox::SSR));
    EXPECT_FALSE(editor.isEnabled(CheckBox::SSR));
    EXPECT_EQ(editor.caption(Label::PpmRange), "PPM Range: 450~1050 us");
    EXPECT_EQ(editor.position(TrackBar::Angle), 90);
    encode();
    // Re-encoding drops the SSR bit and writes the narrow-band upper pulse, so the conflicting
    // pair does not survive one round trip.
    EXPECT_EQ(block[offset::ModeFlags] & (mode::NarrowBand | mode::SSR), mode::NarrowBand);
    EXPECT_EQ(read16(block, offset::UpperPulse), 6431);
}

// Encoding with SSR ticked over a narrow-band block must swap the mode bits and write the SSR
// pulse pair. A second, untouched editor then reads the result as SSR.
TEST_F(StandardCodecTest, SsrEncodedOverANarrowBandBlock) {
    block[offset::ModeFlags] = mode::NarrowBand;
    editor.setChecked(CheckBox::SSR, true);
    encode();
    EXPECT_EQ(block[offset::ModeFlags] & (mode::NarrowBand | mode::SSR), mode::SSR);
    EXPECT_EQ(read16(block, offset::UpperPulse), 2878);
    EXPECT_EQ(read16(block, offset::LowerPulse), 796);

    EditorModel other;
    showStandardSettings(other, block);
    EXPECT_TRUE(other.isChecked(CheckBox::SSR));
    EXPECT_FALSE(other.isChecked(CheckBox::NarrowBand));
}

// Ticking one mode while the other is ticked changes nothing, so the decode has to clear narrow
// band for SSR to end ticked. The angle 200 is shown as stored, not rescaled.
TEST_F(StandardCodecTest, SsrBlockDecodedWhileNarrowBandIsTicked) {
    editor.setChecked(CheckBox::NarrowBand, true);
    block[offset::ModeFlags] = mode::SSR;
    block[offset::Angle] = 200;
    decode();
    EXPECT_TRUE(editor.isChecked(CheckBox::SSR));
    EXPECT_FALSE(editor.isChecked(CheckBox::NarrowBand));
    EXPECT_FALSE(editor.isEnabled(CheckBox::NarrowBand));
    EXPECT_TRUE(editor.isEnabled(CheckBox::SSR));
    EXPECT_EQ(editor.caption(Label::PpmRange), "PPM Range: 130~470 us");
    EXPECT_EQ(editor.position(TrackBar::Angle), 200);
    EXPECT_EQ(editor.caption(Label::Angle), "Servo Angle: 200");
}

// An upper pulse of 15312 would select position 0 in range mode; with a mode bit set, the decode
// must keep position 2.
TEST_F(StandardCodecTest, ModeDecodesKeepThePpmPosition) {
    editor.setPosition(TrackBar::PpmRange, 2);
    for (std::uint8_t bits : {mode::NarrowBand, mode::SSR}) {
        block[offset::ModeFlags] = bits;
        write16(block, offset::UpperPulse, 15312);
        decode();
        EXPECT_EQ(editor.position(TrackBar::PpmRange), 2);
    }
}

// Expected order: the narrow-band step, the angle, overload, the angle again, then neutral,
// sensitivity, power and damping. The captions show the stored values: neutral 138 minus 128 is
// 10, code 0x30 is position 2 (Midium), and power 200/255 rounds to 78.4 %.
TEST_F(StandardCodecTest, DecodeRunsTheHandlersInStepOrder) {
    block[offset::ModeFlags] = mode::SoftStart | mode::NarrowBand | mode::Inversion | mode::Overload |
                               mode::LostSignalHigh;
    // A zero aux byte has ShowSlotB clear, so slot A (PowerA and DampingA) is the one shown.
    block[offset::AuxFlags] = 0;
    block[offset::Angle] = 100;
    block[offset::NeutralOffset] = 138;
    block[offset::SensitivityCode] = 0x30;
    block[offset::PowerA] = 200;
    write16(block, offset::DampingA, 300);
    EditorRecorder rec(editor);
    decode();
    EXPECT_EQ(rec.handlers, (std::vector<std::string>{"narrowBandClicked", "angleChanged", "overloadClicked",
                                                      "angleChanged", "neutralChanged", "sensitivityChanged",
                                                      "pwmChanged", "dampingChanged"}));
    EXPECT_TRUE(editor.isChecked(CheckBox::SoftStart));
    EXPECT_TRUE(editor.isChecked(CheckBox::Inversion));
    EXPECT_EQ(editor.itemIndex(Combo::LostSignal), 1);
    EXPECT_EQ(editor.caption(Label::Angle), "Servo Angle: 100");
    EXPECT_EQ(editor.caption(Label::Neutral), "Servo Neutral: 10");
    EXPECT_EQ(editor.caption(Label::Sensitivity), "Sensitivity: Midium");
    EXPECT_EQ(editor.caption(Label::Pwm), "PWM Power: 78.4 %");
    EXPECT_EQ(editor.caption(Label::Damping), "Damping Factor: 300");
}

// Each out-of-range byte is pulled into its control's range. Neutral 0 gives -128, which clamps to
// -127. Sensitivity uses the high nibble minus one: 0xF0 gives 14, which clamps to 3, and 0x00
// gives -1, which clamps to 0. The cases 0x15 and 0x2F show that the low nibble is ignored.
TEST_F(StandardCodecTest, DecodedValuesAreClampedByTheControls) {
    struct Case {
        std::size_t at;
        int byte;
        TrackBar bar;
        int shown;
    };
    for (const Case& c : std::vector<Case>{{offset::Angle, 0, TrackBar::Angle, 1},
                                           {offset::NeutralOffset, 0, TrackBar::Neutral, -127},
                                           {offset::NeutralOffset, 255, TrackBar::Neutral, 127},
                                           {offset::PowerA, 50, TrackBar::PWM, 100},
                                           {offset::SensitivityCode, 0xF0, TrackBar::Sensitivity, 3},
                                           {offset::SensitivityCode, 0x00, TrackBar::Sensitivity, 0},
                                           {offset::SensitivityCode, 0x15, TrackBar::Sensitivity, 0},
                                           {offset::SensitivityCode, 0x2F, TrackBar::Sensitivity, 1}}) {
        SCOPED_TRACE(std::string(componentName(c.bar)) + " " + std::to_string(c.byte));
        // Each case starts again from the pattern block, so a byte set by an earlier case cannot
        // leak into this one.
        block = patternBlock();
        block[offset::AuxFlags] = 0;
        block[c.at] = static_cast<std::uint8_t>(c.byte);
        decode();
        EXPECT_EQ(editor.position(c.bar), c.shown);
    }
    // Damping is read as an unsigned 16-bit value, so 0xFFFF clamps to the top value 600 rather
    // than counting as negative.
    for (auto [damping, shown] : std::vector<std::pair<int, int>>{{10, 50}, {700, 600}, {0xFFFF, 600}}) {
        write16(block, offset::DampingA, static_cast<unsigned>(damping));
        decode();
        EXPECT_EQ(editor.position(TrackBar::Damping), shown);
    }
    // The next encode writes the clamped value.
    block[offset::Angle] = 0;
    decode();
    encode();
    EXPECT_EQ(block[offset::Angle], 1);
    EXPECT_EQ(block[offset::AngleCopy], 1);
}

// Sensitivity encodes as (position + 1) * 16, so positions 0 to 3 write 0x10 to 0x40 over the
// preset 0xFF. Neutral encodes as position plus 128: -127 writes 1 and 127 writes 255.
TEST_F(StandardCodecTest, SensitivityAndNeutralEncoding) {
    for (int position = 0; position <= 3; ++position) {
        editor.setPosition(TrackBar::Sensitivity, position);
        block[offset::SensitivityCode] = 0xFF;
        encode();
        EXPECT_EQ(block[offset::SensitivityCode], (position + 1) * 16);
    }
    editor.setPosition(TrackBar::Neutral, -127);
    encode();
    EXPECT_EQ(block[offset::NeutralOffset], 1);
    editor.setPosition(TrackBar::Neutral, 127);
    encode();
    EXPECT_EQ(block[offset::NeutralOffset], 255);
}

// Read from the table, bit 0x02 follows the box and bit 0x01 toggles whenever 0x02 changes. For
// 0x01 with the box ticked, 0x02 turns on and 0x01 flips off, giving 0x02. For 0x02 with the box
// ticked nothing changes, so the marker stays as it was.
TEST_F(StandardCodecTest, InversionFlipsTheMarkerOnlyWhenTheBitChanges) {
    struct Case {
        std::uint8_t before;
        bool ticked;
        std::uint8_t after;
    };
    for (const Case& c : std::vector<Case>{{0x00, true, 0x03},
                                           {0x01, true, 0x02},
                                           {0x02, true, 0x02},
                                           {0x03, true, 0x03},
                                           {0x02, false, 0x01},
                                           {0x03, false, 0x00},
                                           {0x00, false, 0x00},
                                           {0x01, false, 0x01}}) {
        SCOPED_TRACE(int(c.before));
        editor.setChecked(CheckBox::Inversion, c.ticked);
        block[offset::ModeFlags] = c.before;
        encode();
        EXPECT_EQ(block[offset::ModeFlags] & 0x03, c.after);
        encode();  // a second encode finds the bit in step
        EXPECT_EQ(block[offset::ModeFlags] & 0x03, c.after);
    }
}

// Only 0x40 and 0x60 decode to indexes 1 and 2; 0x20 alone reads as index 0 and re-encodes as
// 0x00.
TEST_F(StandardCodecTest, LostSignalBits) {
    struct Case {
        std::uint8_t bits;
        int index;
        std::uint8_t encoded;
    };
    for (const Case& c : std::vector<Case>{{0x00, 0, 0x00},
                                           {0x20, 0, 0x00},
                                           {0x40, 1, 0x40},
                                           {0x60, 2, 0x60}}) {
        block[offset::ModeFlags] = c.bits;
        decode();
        EXPECT_EQ(editor.itemIndex(Combo::LostSignal), c.index);
        // Writing the opposite pair of bits forces the encode to set and clear both bits itself.
        block[offset::ModeFlags] = 0x60 ^ c.bits;
        encode();
        EXPECT_EQ(block[offset::ModeFlags] & 0x60, c.encoded);
    }
    editor.setItemIndex(Combo::LostSignal, -1);  // "any other index sets both"
    encode();
    EXPECT_EQ(block[offset::ModeFlags] & 0x60, 0x60);
}

// Only the ShowSlotB bit chooses the slot: with it clear, slot A is shown even when every other
// aux bit is set.
TEST_F(StandardCodecTest, AuxFlagsSelectTheShownSlot) {
    block[offset::PowerA] = 120;
    block[offset::PowerB] = 220;
    write16(block, offset::DampingA, 100);
    write16(block, offset::DampingB, 400);
    block[offset::AuxFlags] = aux::ShowSlotB;
    decode();
    EXPECT_EQ(editor.position(TrackBar::PWM), 220);
    EXPECT_EQ(editor.position(TrackBar::Damping), 400);
    block[offset::AuxFlags] = 0xFF ^ aux::ShowSlotB;
    decode();
    EXPECT_EQ(editor.position(TrackBar::PWM), 120);
    EXPECT_EQ(editor.position(TrackBar::Damping), 100);

    block[offset::AuxFlags] = 0x5A;
    encode();
    EXPECT_EQ(block[offset::AuxFlags], 0x5A);  // never written
}

// Damping is stored high byte first: 600 is 0x0258 and 50 is 0x0032. In both cases slots A to C
// get the power as it is and slot D gets it minus 20 (100 gives 80, 255 gives 235).
TEST_F(StandardCodecTest, PowerAndDampingGoIntoAllFourSlots) {
    struct Case {
        int power, damping;
        std::uint8_t powerBytes[4];  // A, B, C, D
        std::uint8_t dampingHi, dampingLo;
    };
    for (const Case& c : std::vector<Case>{{100, 600, {100, 100, 100, 80}, 0x02, 0x58},
                                           {255, 50, {255, 255, 255, 235}, 0x00, 0x32}}) {
        editor.setPosition(TrackBar::PWM, c.power);
        editor.setPosition(TrackBar::Damping, c.damping);
        encode();
        for (std::size_t i = 0; i < kSlots.size(); ++i) {
            EXPECT_EQ(block[kSlots[i].power], c.powerBytes[i]) << i;
            EXPECT_EQ(block[kSlots[i].damping], c.dampingHi) << i;
            EXPECT_EQ(block[kSlots[i].damping + 1], c.dampingLo) << i;
        }
    }
}

TEST_F(StandardCodecTest, OverloadLevels) {
    // Off: bytes 53..58 untouched, bit 7 cleared, fields disabled with their values.
    block[offset::ModeFlags] = mode::Overload;
    // The snapshot is taken after the overload bit is set, so only the encode's own writes can
    // differ from it.
    const ParameterBlock before = block;
    editor.setChecked(CheckBox::OverloadProtection, false);
    encode();
    EXPECT_EQ(block[offset::ModeFlags] & mode::Overload, 0);
    for (std::size_t at : kLevelOffsets) EXPECT_EQ(block[at], before[at]);

    // On with the start values.
    editor.setChecked(CheckBox::OverloadProtection, true);
    encode();
    EXPECT_EQ(block[offset::ModeFlags] & mode::Overload, mode::Overload);
    // These bytes match the start texts with truncation. 60.0 % times 2.55 is 153, and 29.0 %
    // gives 73.95, cut to 73. Times of 1.5, 5.0 and 10.5 S give 14, 49 and 102, at roughly 0.102 s
    // per count.
    const std::vector<int> expected{153, 14, 102, 49, 73, 102};
    for (std::size_t i = 0; i < kLevelOffsets.size(); ++i) EXPECT_EQ(block[kLevelOffsets[i]], expected[i]) << i;

    // A decode with the bit clear leaves the values; with it set, shows the
    // bytes even outside the fields' ranges.
    editor.setSpinValue(Spin::L1PWM, 55.0);
    block[offset::ModeFlags] = 0;
    decode();
    EXPECT_FALSE(editor.isChecked(CheckBox::OverloadProtection));
    EXPECT_FALSE(editor.isEnabled(Spin::L1PWM));
    EXPECT_DOUBLE_EQ(editor.spinValue(Spin::L1PWM), 55.0);

    block[offset::ModeFlags] = mode::Overload;
    block[offset::Level1Power] = 10;
    block[offset::Level3Time] = 200;
    decode();
    EXPECT_TRUE(editor.isEnabled(Spin::L3Time));
    // The bytes 10 and 200 show as 3.9 % and 20.4 S, which lie below and above what a typed value
    // may reach. The next encode still writes both bytes back unchanged.
    EXPECT_EQ(editor.spinText(Spin::L1PWM), "3.9 %");
    EXPECT_EQ(editor.spinText(Spin::L3Time), "20.4 S");
    encode();
    EXPECT_EQ(block[offset::Level1Power], 10);
    EXPECT_EQ(block[offset::Level3Time], 200);
}

// Overload is ticked so the level bytes are written too; every byte outside the governed mask must
// still equal the pattern.
TEST_F(StandardCodecTest, UngovernedBytesPassThrough) {
    const ParameterBlock before = block;
    const ParameterBlock governed = standardGovernedBits();
    editor.setChecked(CheckBox::OverloadProtection, true);
    encode();
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (governed[i] == 0) {
            EXPECT_EQ(block[i], before[i]) << "byte " << i;
        }
    }
    // The name bytes are also checked on their own, one by one.
    for (std::size_t i = offset::NameChars; i < offset::NameChars + offset::NameLength; ++i)
        EXPECT_EQ(block[i], before[i]);
}

// Each of 300 random blocks goes through a decode and an encode with both codecs, and the fixed
// seed makes any failing round repeat. A byte may differ from the original only in the bits its
// codec's mask allows: the XOR with the original, masked by the inverted mask, must be zero.
TEST(CodecRandomTest, EncodingOverItsOwnBlockChangesOnlyGovernedBits) {
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    const ParameterBlock standardMask = standardGovernedBits();
    const ParameterBlock compactMask = compactGovernedBits();
    for (int round = 0; round < 300; ++round) {
        ParameterBlock original;
        for (auto& b : original) b = static_cast<std::uint8_t>(byte(rng));

        // One editor serves both codecs in turn, so the compact decode starts from whatever state
        // the standard decode left.
        EditorModel editor;
        ParameterBlock standard = original;
        showStandardSettings(editor, standard);
        collectStandardSettings(editor, standard);
        ParameterBlock compact = original;
        showCompactSettings(editor, compact);
        collectCompactSettings(editor, compact);
        for (std::size_t i = 0; i < original.size(); ++i) {
            ASSERT_EQ((standard[i] ^ original[i]) & ~standardMask[i], 0) << "standard, byte " << i;
            ASSERT_EQ((compact[i] ^ original[i]) & ~compactMask[i], 0) << "compact, byte " << i;
        }
        // A block a codec wrote decodes and encodes to itself.
        EditorModel fresh;
        ParameterBlock again = standard;
        showStandardSettings(fresh, again);
        collectStandardSettings(fresh, again);
        ASSERT_EQ(again, standard) << "round " << round;
        again = compact;
        showCompactSettings(fresh, again);
        collectCompactSettings(fresh, again);
        ASSERT_EQ(again, compact) << "round " << round;
        // Only a power byte below the slider's range changes in a compact round trip.
        if (original[offset::CompactPower] >= 100) {
            EXPECT_EQ(compact, original);
        }
    }
}

// A mode byte holding only the inversion bit ticks the compact box, not the standard one. Power
// 154/255 shows as 60.4 %, ProPTL 255 in tenths shows as 25.5 s, and only those two handlers fire.
TEST(CompactCodecTest, DecodeSetsThePageAndItsCaptions) {
    EditorModel editor;
    ParameterBlock block = patternBlock();
    block[offset::ModeFlags] = mode::Inversion;
    block[offset::CompactPower] = 154;
    block[offset::CompactProPTL] = 255;
    EditorRecorder rec(editor);
    showCompactSettings(editor, block);
    EXPECT_TRUE(editor.isChecked(CheckBox::CompactInversion));
    EXPECT_FALSE(editor.isChecked(CheckBox::Inversion));
    EXPECT_EQ(editor.caption(Label::CompactPower), "PWM Power: 60.4 %");
    EXPECT_EQ(editor.caption(Label::CompactProPtl), "ProPTL: 25.5 s");
    EXPECT_EQ(rec.handlers, (std::vector<std::string>{"compactPowerChanged", "proptlChanged"}));

    block[offset::CompactPower] = 20;  // clamps to 100
    showCompactSettings(editor, block);
    EXPECT_EQ(editor.position(TrackBar::CompactPower), 100);
}

// On 0xF0 with the compact box ticked, the inversion bit turns on and its marker flips, giving
// 0xF3; the high nibble is kept.
TEST(CompactCodecTest, EncodeWritesThreePlacesOnly) {
    EditorModel editor;
    editor.setChecked(CheckBox::CompactInversion, true);
    editor.setPosition(TrackBar::CompactPower, 200);
    editor.setPosition(TrackBar::ProPtl, 7);
    ParameterBlock block = patternBlock();
    block[offset::ModeFlags] = 0xF0;
    const ParameterBlock before = block;
    collectCompactSettings(editor, block);
    EXPECT_EQ(block[offset::ModeFlags], 0xF3);
    EXPECT_EQ(block[offset::CompactPower], 200);
    EXPECT_EQ(block[offset::CompactProPTL], 7);
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (i != offset::ModeFlags && i != offset::CompactPower && i != offset::CompactProPTL) {
            EXPECT_EQ(block[i], before[i]) << i;
        }
    }
    // A second encode finds the inversion bit already set, so the marker does not flip back.
    collectCompactSettings(editor, block);
    EXPECT_EQ(block[offset::ModeFlags], 0xF3);
}

// Model760 and None make both dispatchers return false without touching the editor or the block.
// Model855 decodes the compact page and Model850 encodes.
TEST(ModelDispatchTest, OnlyModels850And855HaveACodec) {
    EditorModel editor;
    ParameterBlock block = patternBlock();
    const ParameterBlock before = block;
    EditorRecorder rec(editor);
    for (ServoModel model : {ServoModel::Model760, ServoModel::None}) {
        EXPECT_FALSE(showForModel(model, editor, block));
        EXPECT_FALSE(collectForModel(model, editor, block));
    }
    EXPECT_TRUE(rec.changes.empty());
    EXPECT_EQ(block, before);
    EXPECT_TRUE(showForModel(ServoModel::Model855, editor, block));
    EXPECT_EQ(editor.position(TrackBar::CompactPower), block[offset::CompactPower]);
    EXPECT_TRUE(collectForModel(ServoModel::Model850, editor, block));
}

}  // namespace
}  // namespace servoprog::params
