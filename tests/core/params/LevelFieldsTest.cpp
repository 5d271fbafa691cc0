/*
 * Checks the byte codecs behind the overload level fields. A power byte decodes to byte × 100 /
 * 255 percent and a time byte to steps of 0.102 s. Every byte must come back from its decoded
 * value. Further cases pin the encoders' rounding, truncation and wraparound, and the last test
 * sends each level through the settings text, which must give back the same byte.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/params/Codecs.h"
#include "core/params/EditorModel.h"
#include "core/params/Settings.h"

namespace servoprog::params {
namespace {

TEST(LevelFieldsTest, EveryPowerByteSurvivesARoundTrip) {
    for (int byte = 0; byte <= 255; ++byte) {
        // The editor holds the decoded single-precision value as a double.
        const double shown = decodeLevelPower(static_cast<std::uint8_t>(byte));
        EXPECT_EQ(encodeLevelPower(shown), byte) << byte;
    }
}

TEST(LevelFieldsTest, EveryTimeByteSurvivesARoundTrip) {
    for (int byte = 0; byte <= 255; ++byte)
        EXPECT_EQ(encodeLevelTime(decodeLevelTime(static_cast<std::uint8_t>(byte))), byte) << byte;
}

TEST(LevelFieldsTest, DecodedValues) {
    EXPECT_EQ(decodeLevelPower(153), 60.0f);
    // The expected value is computed in long double and narrowed, so the decoder must match it to
    // the last float bit; 60.392… then shows as 60.4.
    EXPECT_EQ(decodeLevelPower(154), static_cast<float>(154 * 100.0L / 255));
    EXPECT_EQ(formatOneDecimal(decodeLevelPower(154), '.'), "60.4");
    EXPECT_EQ(decodeLevelPower(255), 100.0f);
    EXPECT_DOUBLE_EQ(decodeLevelTime(14), 1.428);
    EXPECT_EQ(formatOneDecimal(decodeLevelTime(14), '.'), "1.4");
}

TEST(LevelFieldsTest, EncodedValues) {
    struct Case {
        double value;
        int power;  // as a PWM field
        int time;   // as a time field
    };
    // 1.5 s truncates to 14 steps (1.428 s); the rest are the start values.
    for (const Case& c : std::vector<Case>{{60.0, 153, -1},
                                           {60.4, 154, -1},
                                           {40.0, 102, -1},
                                           {29.0, 73, -1},
                                           {100.0, 255, -1},
                                           {1.5, -1, 14},
                                           {5.0, -1, 49},
                                           {10.5, -1, 102},
                                           {0.0, 0, 0}}) {
        // A negative expectation skips that encoder, so each row checks only the field it names;
        // 0.0 is checked as both.
        if (c.power >= 0) {
            EXPECT_EQ(encodeLevelPower(c.value), c.power) << c.value;
        }
        if (c.time >= 0) {
            EXPECT_EQ(encodeLevelTime(c.value), c.time) << c.value;
        }
    }
}

// Power encoding rounds value × 255 to an integer, then divides by 100 with truncation: 60.39 ×
// 255 = 15399.45 rounds to 15399, which gives 153, the byte for 60.0 %.
TEST(LevelFieldsTest, PowerRoundsTheProductBeforeDividing) {
    EXPECT_EQ(encodeLevelPower(60.3921), 154);  // 15399.99 rounds to 15400
    EXPECT_EQ(encodeLevelPower(60.39), 153);    // 15399.45 rounds to 15399
    EXPECT_EQ(encodeLevelPower(39.2), 99);      // 9996
}

// Inputs past the byte wrap: 200 % gives 510, kept as 254, and 30 s is 294 steps, kept as 38. NaN,
// infinity and a negative time all give 0.
TEST(LevelFieldsTest, EncodersKeepTheLowEightBitsAndSurviveNonsense) {
    EXPECT_EQ(encodeLevelPower(200.0), static_cast<std::uint8_t>(510));  // 510 & 0xFF
    EXPECT_EQ(encodeLevelTime(30.0), static_cast<std::uint8_t>(294));
    EXPECT_EQ(encodeLevelPower(NAN), 0);
    EXPECT_EQ(encodeLevelTime(INFINITY), 0);
    EXPECT_EQ(encodeLevelTime(-0.05), 0);
}

// servoctl shows a level as text and takes it back: the text must bring back
// the same byte for every value the field may hold.
TEST(LevelFieldsTest, SettingTextsKeepTheByte) {
    EditorModel editor;
    // Level fields refuse changes while overload protection is off, so it is switched on first.
    editor.setChecked(CheckBox::OverloadProtection, true);
    for (Spin spin : {Spin::L1PWM, Spin::L1Time}) {
        const SettingInfo& s = settingFor(spin);
        const bool power = spin == Spin::L1PWM;
        for (int byte = 0; byte <= 255; ++byte) {
            const auto b = static_cast<std::uint8_t>(byte);
            const double value = power ? decodeLevelPower(b) : decodeLevelTime(b);
            // Bytes whose decoded value falls outside the setting's typing range, such as power
            // bytes below 29 %, are skipped; the text round trip is only required inside the
            // range.
            if (value < s.minimum || value > s.maximum) continue;
            editor.setSpinValue(spin, value);
            const std::string text = formatSetting(editor, s);
            // Putting -1 into the spin before applying makes sure the value read back comes from
            // the parsed text and not from the value set above.
            editor.setSpinValue(spin, -1);
            std::string error;
            ASSERT_TRUE(applySetting(editor, s, text, error)) << error;
            const double back = editor.spinValue(spin);
            EXPECT_EQ(power ? encodeLevelPower(back) : encodeLevelTime(back), byte) << text;
        }
    }
}

}  // namespace
}  // namespace servoprog::params
