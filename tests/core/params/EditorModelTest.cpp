/*
 * Tests EditorModel, which holds the state of the settings editor's track bars, check boxes, level
 * spins, list and labels, and runs a control's handler only when its value really changes.
 * EditorRecorder listens to the model and records handler names and "component:property" changes,
 * so tests can check what ran and in which order. The cases cover start values, caption formats,
 * clamping, the two mode boxes that rescale the angle, the overload fields and listener removal.
 * EditorModelTest runs startupRefresh first so that captions carry formatted values.
 */
#include "core/params/EditorModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EditorRecorder.h"

namespace servoprog::params {
namespace {

using testing::EditorRecorder;

class EditorModelTest : public ::testing::Test {
protected:
    EditorModelTest() { editor.startupRefresh(); }
    EditorModel editor;
};

// Before the refresh the captions hold their bare texts. startupRefresh then runs six handlers in
// a fixed order, each writing its caption from the start position: PWM 100/255 gives 39.2 %, and
// sensitivity position 1 gives High.
TEST(EditorStartTest, CaptionsBeforeAndAfterTheStartupRefresh) {
    EditorModel editor;
    EXPECT_EQ(editor.caption(Label::Angle), "Servo Angle:");
    EXPECT_EQ(editor.caption(Label::Sensitivity), "Sensitivity : ");
    EXPECT_EQ(editor.caption(Label::Damping), "Damping Factor: ");

    EditorRecorder rec(editor);
    editor.startupRefresh();
    EXPECT_EQ(rec.handlers, (std::vector<std::string>{"ppmRangeChanged", "angleChanged", "pwmChanged",
                                                      "dampingChanged", "sensitivityChanged", "neutralChanged"}));
    EXPECT_EQ(editor.caption(Label::Angle), "Servo Angle: 22");
    EXPECT_EQ(editor.caption(Label::Neutral), "Servo Neutral: 0");
    EXPECT_EQ(editor.caption(Label::Damping), "Damping Factor: 50");
    EXPECT_EQ(editor.caption(Label::Sensitivity), "Sensitivity: High");
    EXPECT_EQ(editor.caption(Label::Pwm), "PWM Power: 39.2 %");
    EXPECT_EQ(editor.caption(Label::PpmRange), "PPM Range: 500~2500 us");
    // Nothing refreshes the compact page at start-up.
    EXPECT_EQ(editor.caption(Label::CompactPower), "PWM Power:");
    EXPECT_EQ(editor.caption(Label::CompactProPtl), "ProPTL:");
    EXPECT_EQ(editor.caption(Label::LostSignal), "Lose PPM Protection");
    EXPECT_EQ(editor.caption(Label::Level1), "Level 1: ");
}

// Every check box starts unticked and every level spin starts disabled; the PPM slider and its
// label start hidden.
TEST(EditorStartTest, StartValuesRangesAndStates) {
    EditorModel e;
    struct Case {
        TrackBar bar;
        int min, max, start;
    };
    for (const Case& c : std::vector<Case>{{TrackBar::Angle, 1, 255, 22},
                                           {TrackBar::Neutral, -127, 127, 0},
                                           {TrackBar::Damping, 50, 600, 50},
                                           {TrackBar::PWM, 100, 255, 100},
                                           {TrackBar::Sensitivity, 0, 3, 1},
                                           {TrackBar::PpmRange, 0, 2, 0},
                                           {TrackBar::CompactPower, 100, 255, 100},
                                           {TrackBar::ProPtl, 0, 255, 60}}) {
        SCOPED_TRACE(std::string(componentName(c.bar)));
        EXPECT_EQ(e.minimum(c.bar), c.min);
        EXPECT_EQ(e.maximum(c.bar), c.max);
        EXPECT_EQ(e.position(c.bar), c.start);
    }
    EXPECT_FALSE(e.isVisible(TrackBar::PpmRange));
    EXPECT_FALSE(e.isVisible(Label::PpmRange));
    for (auto c : kAllCheckBoxes) EXPECT_FALSE(e.isChecked(c));
    for (auto c : kAllSpins) EXPECT_FALSE(e.isEnabled(c));
    EXPECT_EQ(e.spinText(Spin::L1PWM), "60.0 %");
    EXPECT_EQ(e.spinText(Spin::L1Time), "1.5 S");
    EXPECT_EQ(e.spinText(Spin::L2Time), "5.0 S");
    EXPECT_EQ(e.spinText(Spin::L3PWM), "29.0 %");
    EXPECT_EQ(e.spinText(Spin::L3Time), "10.5 S");
    EXPECT_DOUBLE_EQ(e.spinStep(Spin::L1Time), 0.2);
    EXPECT_EQ(e.itemIndex(Combo::LostSignal), 0);
    EXPECT_EQ(e.items(Combo::LostSignal),
              (std::vector<std::string>{"Release", "Keep Position", "Go Neutral Position"}));
}

// componentName gives the name that change records use, while captionLabel and pageOf tie a
// control to its label and to its editor page.
TEST(EditorStartTest, ComponentNames) {
    EXPECT_EQ(componentName(TrackBar::Angle), "rztrAngle");
    EXPECT_EQ(componentName(TrackBar::CompactPower), "rztr3");
    EXPECT_EQ(componentName(TrackBar::ProPtl), "rztr2");
    EXPECT_EQ(componentName(CheckBox::OverloadProtection), "ckOLpro");
    EXPECT_EQ(componentName(CheckBox::CompactInversion), "ck1");
    EXPECT_EQ(componentName(Spin::L2Time), "edtL2Time");
    EXPECT_EQ(componentName(Combo::LostSignal), "cbbLostPPM");
    EXPECT_EQ(componentName(Label::CompactPower), "lbl13");
    EXPECT_EQ(captionLabel(TrackBar::Neutral), Label::Neutral);
    EXPECT_EQ(pageOf(CheckBox::CompactInversion), Page::Compact);
}

// Power captions show position/255 as a percent with one decimal, so 154 gives 60.39, shown as
// 60.4. ProPTL shows the position in tenths of a second, so 61 gives 6.1. Sensitivity positions 0
// to 3 map to four fixed words.
TEST_F(EditorModelTest, CaptionFormats) {
    struct Case {
        TrackBar bar;
        int position;
        Label label;
        std::string caption;
    };
    const std::vector<Case> cases{
        {TrackBar::PWM, 255, Label::Pwm, "PWM Power: 100.0 %"},
        {TrackBar::PWM, 154, Label::Pwm, "PWM Power: 60.4 %"},
        {TrackBar::CompactPower, 255, Label::CompactPower, "PWM Power: 100.0 %"},
        {TrackBar::CompactPower, 154, Label::CompactPower, "PWM Power: 60.4 %"},
        {TrackBar::ProPtl, 255, Label::CompactProPtl, "ProPTL: 25.5 s"},
        {TrackBar::ProPtl, 0, Label::CompactProPtl, "ProPTL: 0.0 s"},
        {TrackBar::ProPtl, 61, Label::CompactProPtl, "ProPTL: 6.1 s"},
        {TrackBar::Neutral, -127, Label::Neutral, "Servo Neutral: -127"},
        {TrackBar::Neutral, 5, Label::Neutral, "Servo Neutral: 5"},
        {TrackBar::Damping, 600, Label::Damping, "Damping Factor: 600"},
        {TrackBar::Angle, 1, Label::Angle, "Servo Angle: 1"},
        {TrackBar::Sensitivity, 0, Label::Sensitivity, "Sensitivity: Ultra High"},
        {TrackBar::Sensitivity, 2, Label::Sensitivity, "Sensitivity: Midium"},
        {TrackBar::Sensitivity, 3, Label::Sensitivity, "Sensitivity: Low"},
        {TrackBar::PpmRange, 1, Label::PpmRange, "PPM Range: 900~2100 us"},
        {TrackBar::PpmRange, 2, Label::PpmRange, "PPM Range: 1100~1900 us"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        editor.setPosition(c.bar, c.position);
        EXPECT_EQ(editor.caption(c.label), c.caption);
    }
    // Moving the PPM slider rewrites its caption but does not make the slider visible.
    EXPECT_FALSE(editor.isVisible(TrackBar::PpmRange));
}

// The separator applies to every one-decimal caption and spin text, not only to the control just
// moved.
TEST_F(EditorModelTest, DecimalSeparatorOfTheLocale) {
    editor.setDecimalSeparator(',');
    editor.setPosition(TrackBar::PWM, 154);
    EXPECT_EQ(editor.caption(Label::Pwm), "PWM Power: 60,4 %");
    editor.setPosition(TrackBar::ProPtl, 255);
    EXPECT_EQ(editor.caption(Label::CompactProPtl), "ProPTL: 25,5 s");
    EXPECT_EQ(editor.spinText(Spin::L3Time), "10,5 S");
}

// 0.25 and -2.25 are exact in binary, so their halves round away from zero to 0.3 and -2.3.
// 60.392156 rounds to 60.4, and 0.04 rounds down to 0.0.
TEST(FormatOneDecimalTest, RoundsTheBinaryValueHalvesAwayFromZero) {
    EXPECT_EQ(formatOneDecimal(60.392156L, '.'), "60.4");
    EXPECT_EQ(formatOneDecimal(1.428L, '.'), "1.4");
    EXPECT_EQ(formatOneDecimal(0.25L, '.'), "0.3");
    EXPECT_EQ(formatOneDecimal(0.04L, '.'), "0.0");
    EXPECT_EQ(formatOneDecimal(-2.25L, '.'), "-2.3");
    EXPECT_EQ(formatOneDecimal(100.0L, ','), "100,0");
}

// Setting the current value fires nothing. Setting 0 clamps to the minimum 1 and runs the angle
// handler; the value change is reported before the label's caption change.
TEST_F(EditorModelTest, TrackBarSetterClampsAndRunsItsHandlerOnlyOnChange) {
    EditorRecorder rec(editor);
    editor.setPosition(TrackBar::Angle, 22);  // unchanged
    EXPECT_TRUE(rec.handlers.empty());
    EXPECT_TRUE(rec.changes.empty());

    editor.setPosition(TrackBar::Angle, 0);
    EXPECT_EQ(editor.position(TrackBar::Angle), 1);
    EXPECT_EQ(rec.handlers, std::vector<std::string>{"angleChanged"});
    EXPECT_EQ(rec.changes, (std::vector<std::string>{"rztrAngle:value", "lbl2:caption"}));

    rec.clear();
    // -40 clamps to 1, which equals the current value, so no handler runs; 10000 clamps to the
    // damping maximum of 600.
    editor.setPosition(TrackBar::Angle, -40);  // clamps to the value it already has
    EXPECT_TRUE(rec.handlers.empty());
    editor.setPosition(TrackBar::Damping, 10000);
    EXPECT_EQ(editor.position(TrackBar::Damping), 600);
}

// Only a real change of state runs the handler, so the repeated true is silent; Inversion has no
// handler at all.
TEST_F(EditorModelTest, CheckBoxSetterRunsItsHandlerOnlyOnChange) {
    EditorRecorder rec(editor);
    editor.setChecked(CheckBox::OverloadProtection, false);
    EXPECT_TRUE(rec.handlers.empty());
    editor.setChecked(CheckBox::OverloadProtection, true);
    editor.setChecked(CheckBox::OverloadProtection, true);
    EXPECT_EQ(rec.handlers, std::vector<std::string>{"overloadClicked"});
    editor.setChecked(CheckBox::Inversion, true);  // no handler
    EXPECT_EQ(rec.handlers.size(), 1u);
}

// Enabled, caption and visible changes are still reported to listeners, in call order, but they
// run no handler.
TEST_F(EditorModelTest, EnablingAndCaptionsRunNoHandler) {
    EditorRecorder rec(editor);
    editor.setEnabled(CheckBox::NarrowBand, false);
    editor.setCaption(Label::Angle, "x");
    editor.setVisible(TrackBar::PpmRange, true);
    EXPECT_TRUE(rec.handlers.empty());
    EXPECT_EQ(rec.changes, (std::vector<std::string>{"ckNB:enabled", "lbl2:caption", "rztrPPM:visible"}));
}

// Ticking narrow band halves the angle by integer division, 255 to 127, and unticking doubles it
// to 254, so an odd angle loses one step. SSR is disabled meanwhile, and the caption switches to
// the narrow-band range and then back to the range for position 1.
TEST_F(EditorModelTest, NarrowBandHalvesAndDoublesTheAngle) {
    editor.setPosition(TrackBar::PpmRange, 1);
    editor.setPosition(TrackBar::Angle, 255);
    editor.setChecked(CheckBox::NarrowBand, true);
    EXPECT_EQ(editor.position(TrackBar::Angle), 127);
    EXPECT_EQ(editor.caption(Label::Angle), "Servo Angle: 127");
    EXPECT_FALSE(editor.isEnabled(CheckBox::SSR));
    EXPECT_EQ(editor.caption(Label::PpmRange), "PPM Range: 450~1050 us");

    editor.setChecked(CheckBox::NarrowBand, false);
    EXPECT_EQ(editor.position(TrackBar::Angle), 254);
    EXPECT_TRUE(editor.isEnabled(CheckBox::SSR));
    EXPECT_EQ(editor.caption(Label::PpmRange), "PPM Range: 900~2100 us");
    EXPECT_FALSE(editor.isVisible(TrackBar::PpmRange));
}

// SSR scales the angle by 100/247 with truncation, so 100 becomes 40 (40.48 cut). Unticking scales
// by 247/100, so 40 becomes 98 (98.8 cut).
TEST_F(EditorModelTest, SsrRescalesTheAngleByHundredOver247) {
    editor.setPosition(TrackBar::Angle, 100);
    editor.setChecked(CheckBox::SSR, true);
    EXPECT_EQ(editor.position(TrackBar::Angle), 40);
    EXPECT_FALSE(editor.isEnabled(CheckBox::NarrowBand));
    EXPECT_EQ(editor.caption(Label::PpmRange), "PPM Range: 130~470 us");
    editor.setChecked(CheckBox::SSR, false);
    EXPECT_EQ(editor.position(TrackBar::Angle), 98);
    EXPECT_TRUE(editor.isEnabled(CheckBox::NarrowBand));
    EXPECT_EQ(editor.caption(Label::PpmRange), "PPM Range: 500~2500 us");
}

TEST_F(EditorModelTest, ModeRescalingForEveryAngle) {
    for (int angle = 1; angle <= 255; ++angle) {
        SCOPED_TRACE(angle);
        editor.setPosition(TrackBar::Angle, angle);
        editor.setChecked(CheckBox::SSR, true);
        const int narrowed = editor.position(TrackBar::Angle);
        // The extended constant sits a hair below 100/247: only 247 drops.
        const int expected = angle == 247 ? 99 : std::max(1, angle * 100 / 247);
        EXPECT_EQ(narrowed, expected);
        editor.setChecked(CheckBox::SSR, false);
        // Restoring goes back through 247/100 and the slider's 1 to 255 clamp: 255 narrows to 103
        // and returns as 254.
        EXPECT_EQ(editor.position(TrackBar::Angle), std::clamp(narrowed * 247 / 100, 1, 255));

        editor.setPosition(TrackBar::Angle, angle);
        editor.setChecked(CheckBox::NarrowBand, true);
        EXPECT_EQ(editor.position(TrackBar::Angle), std::max(1, angle / 2));
        editor.setChecked(CheckBox::NarrowBand, false);
    }
}

// Angle 1 halves to 0, clamps to 1, then doubles to 2. 104 under SSR becomes 42. Setting 104 again
// while SSR is ticked and then unticking gives 104*247/100 = 256, which clamps to 255.
TEST_F(EditorModelTest, ClampsAtTheEndsOfTheAngleRange) {
    editor.setPosition(TrackBar::Angle, 1);
    editor.setChecked(CheckBox::NarrowBand, true);
    EXPECT_EQ(editor.position(TrackBar::Angle), 1);
    editor.setChecked(CheckBox::NarrowBand, false);
    EXPECT_EQ(editor.position(TrackBar::Angle), 2);
    editor.setPosition(TrackBar::Angle, 104);
    editor.setChecked(CheckBox::SSR, true);  // 42
    editor.setPosition(TrackBar::Angle, 104);
    editor.setChecked(CheckBox::SSR, false);
    EXPECT_EQ(editor.position(TrackBar::Angle), 255);
}

// While SSR is ticked, ticking narrow band runs its handler twice and leaves the box unticked, the
// angle at 40 and the box disabled. The reverse order also reverts.
TEST_F(EditorModelTest, TickingOneModeWhileTheOtherIsTickedChangesNothing) {
    editor.setPosition(TrackBar::Angle, 100);
    editor.setChecked(CheckBox::SSR, true);
    EditorRecorder rec(editor);
    editor.setChecked(CheckBox::NarrowBand, true);
    EXPECT_FALSE(editor.isChecked(CheckBox::NarrowBand));
    EXPECT_TRUE(editor.isChecked(CheckBox::SSR));
    EXPECT_EQ(editor.position(TrackBar::Angle), 40);
    EXPECT_EQ(rec.handlers, (std::vector<std::string>{"narrowBandClicked", "narrowBandClicked"}));
    EXPECT_FALSE(editor.isEnabled(CheckBox::NarrowBand));

    editor.setChecked(CheckBox::SSR, false);
    editor.setChecked(CheckBox::NarrowBand, true);
    editor.setChecked(CheckBox::SSR, true);
    EXPECT_FALSE(editor.isChecked(CheckBox::SSR));
    EXPECT_TRUE(editor.isChecked(CheckBox::NarrowBand));
}

// The check box change is reported first; then the six spins are enabled from level 1 to level 3,
// power before time.
TEST_F(EditorModelTest, OverloadProtectionEnablesTheLevelFieldsInOrderAndKeepsTheirValues) {
    editor.setSpinValue(Spin::L2PWM, 77.7);
    EditorRecorder rec(editor);
    editor.setChecked(CheckBox::OverloadProtection, true);
    EXPECT_EQ(rec.changes, (std::vector<std::string>{"ckOLpro:value", "edtL1PWM:enabled", "edtL1Time:enabled",
                                                     "edtL2PWM:enabled", "edtL2Time:enabled", "edtL3PWM:enabled",
                                                     "edtL3Time:enabled"}));
    editor.setChecked(CheckBox::OverloadProtection, false);
    for (auto s : kAllSpins) EXPECT_FALSE(editor.isEnabled(s));
    editor.setChecked(CheckBox::OverloadProtection, true);
    for (auto s : kAllSpins) EXPECT_TRUE(editor.isEnabled(s));
    EXPECT_DOUBLE_EQ(editor.spinValue(Spin::L2PWM), 77.7);
    EXPECT_DOUBLE_EQ(editor.spinValue(Spin::L1Time), 1.5);
}

// setSpinValue skips the range check, so 5.0, below the L1PWM minimum of 29, is kept and shown.
TEST_F(EditorModelTest, SpinValuesFromCodeStayUnclampedTypedValuesAreClamped) {
    editor.setSpinValue(Spin::L1PWM, 5.0);
    EXPECT_EQ(editor.spinText(Spin::L1PWM), "5.0 %");

    editor.userSetSpinValue(Spin::L1PWM, 150);  // disabled: the user cannot reach it
    EXPECT_DOUBLE_EQ(editor.spinValue(Spin::L1PWM), 5.0);

    editor.setChecked(CheckBox::OverloadProtection, true);
    struct Case {
        Spin spin;
        double typed, shown;
    };
    // Once the fields are enabled, typed values clamp: L1PWM to 29..100 and L3Time to 0..10.5,
    // while 55.5 passes unchanged.
    for (const Case& c : std::vector<Case>{{Spin::L1PWM, 150, 100},
                                           {Spin::L1PWM, 20, 29},
                                           {Spin::L1PWM, 55.5, 55.5},
                                           {Spin::L3Time, 11, 10.5},
                                           {Spin::L3Time, -1, 0}}) {
        editor.userSetSpinValue(c.spin, c.typed);
        EXPECT_DOUBLE_EQ(editor.spinValue(c.spin), c.shown) << c.typed;
    }
    // The results fit a 0.2 step with a 10.5 ceiling: 10.4 up one step gives 10.6, which clamps to
    // 10.5, and two steps down give 10.1.
    editor.setSpinValue(Spin::L2Time, 10.4);
    editor.userStepSpin(Spin::L2Time, 1);
    EXPECT_DOUBLE_EQ(editor.spinValue(Spin::L2Time), 10.5);
    editor.userStepSpin(Spin::L2Time, -2);
    EXPECT_DOUBLE_EQ(editor.spinValue(Spin::L2Time), 10.1);
}

// With three items, index 3 is ignored and the old index 2 stays; -1 is accepted as it is.
TEST_F(EditorModelTest, ListIndexOutsideTheItemsIsIgnored) {
    editor.setItemIndex(Combo::LostSignal, 2);
    editor.setItemIndex(Combo::LostSignal, 3);
    EXPECT_EQ(editor.itemIndex(Combo::LostSignal), 2);
    editor.setItemIndex(Combo::LostSignal, -1);
    EXPECT_EQ(editor.itemIndex(Combo::LostSignal), -1);
}

// After removeListener the recorder gets neither handler names nor changes, even for a real value
// change.
TEST_F(EditorModelTest, RemovedListenerHearsNothing) {
    EditorRecorder rec(editor);
    editor.removeListener(&rec);
    editor.setPosition(TrackBar::Angle, 50);
    EXPECT_TRUE(rec.handlers.empty());
    EXPECT_TRUE(rec.changes.empty());
}

}  // namespace
}  // namespace servoprog::params
