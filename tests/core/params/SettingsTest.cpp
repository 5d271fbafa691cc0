/*
 * Tests the settings table and its text form: which named settings each servo model has, how
 * findSetting matches names, how formatSetting shows a control's current value, and how
 * applySetting parses, range-checks and applies text. A parameterised suite runs a table of inputs
 * through applySetting. The interlock tests show that applySetting goes through the editor's
 * setters, so handlers update captions and other controls and refuse changes that an interlock
 * forbids.
 */
#include "core/params/Settings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace servoprog::params {
namespace {

// Names come in table order; the comparisons below fix that order.
std::vector<std::string> namesOf(ServoModel model) {
    std::vector<std::string> names;
    for (const SettingInfo& s : settingsFor(model)) names.emplace_back(s.name);
    return names;
}

TEST(SettingsTableTest, SettingsPerModel) {
    EXPECT_EQ(namesOf(ServoModel::Model850), (std::vector<std::string>{"angle", "neutral", "damping", "pwm", "sensitivity",
                                                      "ppm-range", "soft-start", "inversion", "narrow-band", "ssr",
                                                      "overload", "lost-signal", "l1-pwm", "l1-time", "l2-pwm",
                                                      "l2-time", "l3-pwm", "l3-time"}));
    EXPECT_EQ(namesOf(ServoModel::Model855), (std::vector<std::string>{"pwm", "proptl", "inversion"}));
    // Models without settings get an empty list, not an error.
    EXPECT_TRUE(settingsFor(ServoModel::Model760).empty());
    EXPECT_TRUE(settingsFor(ServoModel::None).empty());
    ASSERT_NE(findSetting(ServoModel::Model855, "pwm"), nullptr);
    EXPECT_EQ(std::get<TrackBar>(findSetting(ServoModel::Model855, "pwm")->control), TrackBar::CompactPower);
    // Lookup is per model: proptl exists only for 855.
    EXPECT_EQ(findSetting(ServoModel::Model850, "proptl"), nullptr);
    // Names are matched after trimming spaces, ignoring case and taking underscores for hyphens,
    // and the result points into the table itself.
    EXPECT_EQ(findSetting(ServoModel::Model850, " PPM_Range "), &settingFor(TrackBar::PpmRange));
}

TEST(SettingsTableTest, EveryControlHoldsOneSettingOfItsPage) {
    // A control's setting belongs to 850 when its page is Standard and to 855 otherwise; every
    // spin is a decimal setting.
    for (auto c : kAllTrackBars)
        EXPECT_EQ(settingFor(c).model, pageOf(c) == Page::Standard ? ServoModel::Model850 : ServoModel::Model855) << componentName(c);
    for (auto c : kAllCheckBoxes)
        EXPECT_EQ(settingFor(c).model, pageOf(c) == Page::Standard ? ServoModel::Model850 : ServoModel::Model855) << componentName(c);
    for (auto c : kAllSpins) EXPECT_EQ(settingFor(c).kind, SettingKind::Decimal);
    EXPECT_EQ(settingFor(Combo::LostSignal).name, "lost-signal");
    // rfind with position 0 checks a prefix: the name padded to a column, then the kind and the
    // range.
    EXPECT_EQ(describeSetting(settingFor(TrackBar::Angle)).rfind("angle        integer 1..255  ", 0), 0u);
    EXPECT_NE(describeSetting(settingFor(Spin::L1Time)).find("0..10.5 s"), std::string::npos);
}

TEST(SettingsFormatTest, CurrentValuesAsText) {
    EditorModel e;
    struct Case {
        int model;
        const char* name;
        const char* text;
    };
    // These are the values of a fresh editor. Power levels always show one decimal and times as
    // many as they have. Sensitivity and lost-signal show as lower-case words.
    for (const Case& c : std::vector<Case>{{850, "angle", "22"},
                                           {850, "neutral", "0"},
                                           {850, "sensitivity", "high"},
                                           {850, "ppm-range", "500-2500"},
                                           {850, "soft-start", "off"},
                                           {850, "lost-signal", "release"},
                                           {850, "l1-pwm", "60.0"},
                                           {850, "l1-time", "1.5"},
                                           {850, "l3-time", "10.5"},
                                           {855, "proptl", "60"},
                                           {855, "pwm", "100"}})
        EXPECT_EQ(formatSetting(e, *findSetting(modelFromNumber(c.model), c.name)), c.text) << c.name;
    e.setPosition(TrackBar::Neutral, -5);
    EXPECT_EQ(formatSetting(e, settingFor(TrackBar::Neutral)), "-5");
    // 1.428 is the decoded 14-step time; it is shown unrounded and not cut to one decimal.
    e.setSpinValue(Spin::L1Time, 1.428);
    EXPECT_EQ(formatSetting(e, settingFor(Spin::L1Time)), "1.428");
}

// One row of the applySetting table: shownAfter is checked only when ok is true, and errorPart
// only when it is false.
struct ApplyCase {
    int model;
    const char* name;
    const char* text;
    bool ok;
    const char* shownAfter;  // formatSetting afterwards
    const char* errorPart;   // part of the error text
};

// GoogleTest prints parameters through PrintTo, so a failure names the model, setting and text
// instead of dumping raw bytes.
void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.model << " " << c.name << "='" << c.text << "'"; }

class SettingsApplyTest : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(SettingsApplyTest, ParsesRangeChecksAndApplies) {
    const ApplyCase& c = GetParam();
    EditorModel e;
    // Overload protection is on so that level settings accept changes.
    e.setChecked(CheckBox::OverloadProtection, true);
    const SettingInfo* s = findSetting(modelFromNumber(c.model), c.name);
    ASSERT_NE(s, nullptr);
    const std::string shownBefore = formatSetting(e, *s);
    // Preset to a non-empty text so the test shows that success clears error, not just that it
    // leaves error alone.
    std::string error = "stale";
    EXPECT_EQ(applySetting(e, *s, c.text, error), c.ok) << error;
    if (c.ok) {
        EXPECT_TRUE(error.empty());
        EXPECT_EQ(formatSetting(e, *s), c.shownAfter);
    } else {
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        EXPECT_EQ(formatSetting(e, *s), shownBefore);  // nothing changed
    }
}

// The rows show these rules. A leading + and surrounding spaces are accepted. Overflow and
// trailing junk are refused as non-integers. Sensitivity is taken by word in any case or by index
// 0..3 from ultra-high to low. Yes and true count as on. A comma works as the decimal point. nan
// and exponent forms are refused.
INSTANTIATE_TEST_SUITE_P(
    Values, SettingsApplyTest,
    ::testing::Values(ApplyCase{850, "angle", "200", true, "200", ""},
                      ApplyCase{850, "angle", "+7", true, "7", ""},
                      ApplyCase{850, "angle", " 255 ", true, "255", ""},
                      ApplyCase{850, "angle", "0", false, "", "out of range 1..255"},
                      ApplyCase{850, "angle", "256", false, "", "out of range 1..255"},
                      ApplyCase{850, "angle", "abc", false, "", "invalid value 'abc' for angle"},
                      ApplyCase{850, "angle", "12x", false, "", "expected an integer"},
                      ApplyCase{850, "angle", "", false, "", "expected an integer"},
                      ApplyCase{850, "angle", "99999999999999999999", false, "", "expected an integer"},
                      ApplyCase{850, "neutral", "-127", true, "-127", ""},
                      ApplyCase{850, "neutral", "-128", false, "", "out of range -127..127"},
                      ApplyCase{850, "damping", "600", true, "600", ""},
                      ApplyCase{850, "damping", "49", false, "", "out of range 50..600"},
                      ApplyCase{850, "pwm", "99", false, "", "out of range 100..255"},
                      ApplyCase{850, "sensitivity", "low", true, "low", ""},
                      ApplyCase{850, "sensitivity", "Ultra High", true, "ultra-high", ""},
                      ApplyCase{850, "sensitivity", "2", true, "medium", ""},
                      ApplyCase{850, "sensitivity", "4", false, "", "out of range"},
                      ApplyCase{850, "sensitivity", "fast", false, "", "ultra-high|high|medium|low"},
                      ApplyCase{850, "ppm-range", "900-2100", true, "900-2100", ""},
                      ApplyCase{850, "soft-start", "on", true, "on", ""},
                      ApplyCase{850, "soft-start", "Yes", true, "on", ""},
                      ApplyCase{850, "soft-start", "maybe", false, "", "expected on or off"},
                      ApplyCase{850, "lost-signal", "keep", true, "keep", ""},
                      ApplyCase{850, "lost-signal", "neutral", true, "neutral", ""},
                      ApplyCase{850, "l1-pwm", "60.4", true, "60.4", ""},
                      ApplyCase{850, "l1-pwm", "29", true, "29.0", ""},
                      ApplyCase{850, "l1-pwm", "100.01", false, "", "out of range 29..100"},
                      ApplyCase{850, "l1-pwm", "28.9", false, "", "out of range"},
                      ApplyCase{850, "l1-pwm", "nan", false, "", "expected a number"},
                      ApplyCase{850, "l1-pwm", "1e2", false, "", "expected a number"},
                      ApplyCase{850, "l2-time", "10,5", true, "10.5", ""},
                      ApplyCase{850, "l2-time", "10.6", false, "", "out of range 0..10.5"},
                      ApplyCase{855, "proptl", "255", true, "255", ""},
                      ApplyCase{855, "proptl", "-1", false, "", "out of range 0..255"},
                      ApplyCase{855, "inversion", "true", true, "on", ""}),
    [](const ::testing::TestParamInfo<ApplyCase>& info) {
        // GoogleTest names may hold only letters, digits and underscores, so hyphens become
        // underscores. The index keeps names unique where one setting has several rows.
        std::string name = std::string(info.param.name) + "_" + std::to_string(info.index);
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

TEST(SettingsApplyInterlockTest, GoesThroughTheSettersSoHandlersRun) {
    EditorModel e;
    std::string error;
    ASSERT_TRUE(applySetting(e, *findSetting(ServoModel::Model850, "angle"), "100", error));
    // The caption follows, which shows that the angle handler ran.
    EXPECT_EQ(e.caption(Label::Angle), "Servo Angle: 100");
    ASSERT_TRUE(applySetting(e, *findSetting(ServoModel::Model850, "ssr"), "on", error));
    // Turning SSR on moved the angle from 100 to 40.
    EXPECT_EQ(e.position(TrackBar::Angle), 40);

    EXPECT_FALSE(applySetting(e, *findSetting(ServoModel::Model850, "narrow-band"), "on", error));
    EXPECT_EQ(error, "narrow-band cannot be changed while ssr is on");
    EXPECT_FALSE(e.isChecked(CheckBox::NarrowBand));
    // Off while already off is accepted as no change, even with SSR on.
    EXPECT_TRUE(applySetting(e, *findSetting(ServoModel::Model850, "narrow-band"), "off", error)) << error;  // no change

    ASSERT_TRUE(applySetting(e, *findSetting(ServoModel::Model855, "proptl"), "255", error));
    // 255 shows as 25.5 s, so the value counts tenths of a second.
    EXPECT_EQ(e.caption(Label::CompactProPtl), "ProPTL: 25.5 s");
}

TEST(SettingsApplyInterlockTest, LevelFieldsNeedOverloadProtection) {
    EditorModel e;
    std::string error;
    // Refused while overload is off, and the default 60.0 stays.
    EXPECT_FALSE(applySetting(e, settingFor(Spin::L1PWM), "50", error));
    EXPECT_EQ(error, "l1-pwm cannot be changed while overload is off");
    EXPECT_DOUBLE_EQ(e.spinValue(Spin::L1PWM), 60.0);
    ASSERT_TRUE(applySetting(e, settingFor(CheckBox::OverloadProtection), "on", error));
    ASSERT_TRUE(applySetting(e, settingFor(Spin::L1PWM), "50", error));
    EXPECT_DOUBLE_EQ(e.spinValue(Spin::L1PWM), 50.0);
}

}  // namespace
}  // namespace servoprog::params
