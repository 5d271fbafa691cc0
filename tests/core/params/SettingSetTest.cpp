/*
 * Tests setting sets, the named text values that settingSetOf reads from an editor and
 * applySettingSet applies back, against random and hand-made parameter blocks for the 850 and 855
 * models. A block reaches an editor through showForModel and returns through collectForModel, so a
 * round trip runs block, editor, set, editor, block. applySettingSet's result is checked for ok
 * and error, for changed, and for notes on values that were stored differently from how they were
 * typed.
 */
#include "core/params/SettingSet.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/params/Codecs.h"
#include "core/params/Settings.h"

namespace servoprog::params {
namespace {

// A random block; with `typable`, its level bytes lie in the range a user may type.
ParameterBlock randomBlock(std::mt19937& random, bool typable) {
    ParameterBlock block{};
    // Every byte is random, the mode flags included, so any combination of switches can come up.
    for (auto& byte : block) byte = static_cast<std::uint8_t>(random());
    if (typable) {
        // Even positions of kLevelOffsets get 75..255 and odd ones 0..102. These decode to
        // 29.4..100 % and to at most 10.404 s, inside the 29..100 and 0..10.5 typing ranges the
        // other tests show.
        for (std::size_t i = 0; i < kLevelOffsets.size(); ++i)
            block[kLevelOffsets[i]] = static_cast<std::uint8_t>(i % 2 == 0 ? 75 + random() % 181 : random() % 103);
    }
    return block;
}

// Renders a set as name=text pairs in order; the tests compare these strings, so order matters to
// equality.
std::string describe(const SettingSet& set) {
    std::string text;
    for (const auto& v : set) text += v.name + "=" + v.text + " ";
    return text;
}

const ServoModel kModels[] = {ServoModel::Model850, ServoModel::Model855};

// The settings read from a servo, given back to the same servo, change
// nothing: no value counts as new, whatever the block holds.
TEST(SettingSetTest, ASetGivenBackToItsOwnBlockChangesNothing) {
    // Fixed seeds make a failing round repeat on every run.
    std::mt19937 random(7);
    for (auto model : kModels) {
        for (int round = 0; round < 400; ++round) {
            const ParameterBlock block = randomBlock(random, false);
            EditorModel source;
            showForModel(model, source, block);
            const SettingSet set = settingSetOf(source, model);

            EditorModel target;
            showForModel(model, target, block);
            const SettingSetChange change = applySettingSet(target, model, set);
            ASSERT_TRUE(change.ok) << change.error << "\n" << describe(set);
            EXPECT_FALSE(change.changed) << describe(set);
            // The message is only built when the check fails, so front() is reached only when
            // there is at least one note.
            EXPECT_TRUE(change.notes.empty()) << change.notes.front();
        }
    }
}

// One servo's settings given to another make the other hold them: the set
// read back from the block written is the set given, whatever order the
// interlocked switches come in.
TEST(SettingSetTest, AnotherServosSetIsHeldAfterTheWrite) {
    std::mt19937 random(11);
    for (auto model : kModels) {
        for (int round = 0; round < 400; ++round) {
            EditorModel source;
            showForModel(model, source, randomBlock(random, true));
            SettingSet set = settingSetOf(source, model);
            // The set read back below is reversed the same way, so the two descriptions compare
            // name by name.
            if (round % 2 == 1) std::reverse(set.begin(), set.end());

            ParameterBlock block = randomBlock(random, true);
            EditorModel target;
            showForModel(model, target, block);
            const SettingSetChange change = applySettingSet(target, model, set);
            ASSERT_TRUE(change.ok) << change.error << "\n" << describe(set);
            // Writes the target editor into the block so that a fresh editor can read it back.
            collectForModel(model, target, block);

            EditorModel readBack;
            showForModel(model, readBack, block);
            SettingSet held = settingSetOf(readBack, model);
            if (round % 2 == 1) std::reverse(held.begin(), held.end());
            EXPECT_EQ(describe(held), describe(set));
        }
    }
}

TEST(SettingSetTest, ValuesOutsideTheTypingRangeAreAcceptedOnlyWhenHeld) {
    ParameterBlock block{};
    block[offset::ModeFlags] = mode::Overload;
    block[offset::Level3Power] = 51;  // 20.0 %, below the 29 % a user may type
    EditorModel editor;
    showForModel(ServoModel::Model850, editor, block);

    // Text that encodes to the held byte is accepted even below the minimum and counts as no
    // change. "21" encodes to byte 53, a new value, so it is range-checked and refused.
    SettingSetChange same = applySettingSet(editor, ServoModel::Model850, {{"l3-pwm", "20.0"}});
    EXPECT_TRUE(same.ok) << same.error;
    EXPECT_FALSE(same.changed);

    const SettingSetChange other = applySettingSet(editor, ServoModel::Model850, {{"l3-pwm", "21"}});
    EXPECT_FALSE(other.ok);
    EXPECT_EQ(other.error, "value '21' for l3-pwm is out of range 29..100");
}

TEST(SettingSetTest, AValueWithoutAByteOfItsOwnIsNoted) {
    EditorModel editor;
    editor.setChecked(CheckBox::OverloadProtection, true);
    const SettingSetChange change =
        applySettingSet(editor, ServoModel::Model850, {{"l1-time", "2.0"}, {"l1-pwm", "60.1"}, {"l2-pwm", "60"}});
    ASSERT_TRUE(change.ok) << change.error;
    // 2.0 s falls to 19 steps of 0.102 s and 60.1 % to byte 153, so both get a note naming what is
    // stored. 60 % for l2 is exact and gets none. Notes follow the set's order.
    EXPECT_EQ(change.notes, (std::vector<std::string>{"l1-time: 2.0 s stored as 1.938 s", "l1-pwm: 60.1 % stored as 60.0 %"}));
}

TEST(SettingSetTest, ARefusedSetLeavesTheEditorAsItWas) {
    struct Case {
        SettingSet set;
        const char* error;
    };
    const Case cases[] = {
        {{{"angle", "120"}, {"neutral", "400"}}, "value '400' for neutral is out of range -127..127"},
        {{{"angle", "120"}, {"angel", "3"}}, "unknown setting 'angel' for model 850"},
        {{{"angle", "120"}, {"angle", "121"}}, "setting 'angle' is given twice"},
        {{{"angle", "120"}, {"narrow-band", "on"}, {"ssr", "on"}}, "ssr cannot be changed while narrow-band is on"},
        {{{"overload", "off"}, {"l1-pwm", "70"}}, "l1-pwm cannot be changed while overload is off"},
        {{{"angle", "120"}, {"soft-start", "maybe"}}, "invalid value 'maybe' for soft-start: expected on or off (on|off)"},
    };
    for (const Case& c : cases) {
        EditorModel editor;
        editor.setChecked(CheckBox::OverloadProtection, true);
        const SettingSet before = settingSetOf(editor, ServoModel::Model850);
        const SettingSetChange change = applySettingSet(editor, ServoModel::Model850, c.set);
        EXPECT_FALSE(change.ok) << describe(c.set);
        EXPECT_EQ(change.error, c.error);
        // Each bad entry comes after a valid angle, so this check shows that a refused set leaves
        // no part of itself applied.
        EXPECT_EQ(settingSetOf(editor, ServoModel::Model850), before) << describe(c.set);
    }
}

// Narrow band halves the angle when it turns on; an angle given in the same
// set is what the servo must end up with, wherever it stands in the set.
TEST(SettingSetTest, InterlocksRunBeforeTheValuesTheyWouldMove) {
    for (const SettingSet& set : {SettingSet{{"angle", "200"}, {"narrow-band", "on"}},
                                  SettingSet{{"narrow-band", "on"}, {"angle", "200"}}}) {
        EditorModel editor;
        editor.setChecked(CheckBox::SSR, true);
        // The editor starts with SSR on, which blocks narrow-band, and ssr off is appended last.
        // It must therefore take effect before narrow-band, wherever it stands in the set.
        const SettingSetChange change =
            applySettingSet(editor, ServoModel::Model850, [&] { SettingSet s = set; s.push_back({"ssr", "off"}); return s; }());
        ASSERT_TRUE(change.ok) << change.error;
        EXPECT_EQ(editor.position(TrackBar::Angle), 200);
        EXPECT_TRUE(editor.isChecked(CheckBox::NarrowBand));
        EXPECT_FALSE(editor.isChecked(CheckBox::SSR));
    }
}

TEST(SettingSetTest, LevelsAreLeftOutWhileOverloadIsOff) {
    EditorModel editor;
    // Re-reads the names on each call so that each check sees the editor's current state.
    const auto names = [&] {
        std::string text;
        for (const auto& v : settingSetOf(editor, ServoModel::Model850)) text += v.name + " ";
        return text;
    };
    EXPECT_EQ(names().find("l1-pwm"), std::string::npos);
    editor.setChecked(CheckBox::OverloadProtection, true);
    EXPECT_NE(names().find("l1-pwm"), std::string::npos);
    EXPECT_NE(names().find("l3-time"), std::string::npos);
}

}  // namespace
}  // namespace servoprog::params
