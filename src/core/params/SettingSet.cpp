/*
 * Turns the editor's settings into a list of names and value texts, and gives such a list back to
 * the editor. Applying runs applyInOrder twice: first on a copy of the editor, then on the real
 * editor only when the trial succeeded and changed something. applyInOrder looks up each name,
 * sorts switches by phase, changes each setting in turn and then checks that every value still
 * holds.
 */
#include "core/params/SettingSet.h"

#include <algorithm>
#include <array>
#include <variant>

#include "core/params/Settings.h"

namespace servoprog::params {
namespace {

// In these tables only the overload level settings use Spin controls, so a Spin control marks a
// level.
bool overloadLevel(const SettingInfo& s) { return std::holds_alternative<Spin>(s.control); }

// 0: a switch turned off, 1: a switch turned on, 2: everything else. A switch
// whose value does not parse sorts last; applying it reports the error.
int phase(const SettingInfo& s, const std::string& text) {
    if (s.kind != SettingKind::Switch) return 2;
    std::string error;
    if (!checkSettingValue(s, text, error)) return 2;
    // The probe is a fresh editor with just this switch forced off; if the text holds against it,
    // the text means off.
    EditorModel probe;
    probe.setChecked(std::get<CheckBox>(s.control), false);
    return holdsSetting(probe, s, text) ? 0 : 1;
}

SettingSetChange applyInOrder(EditorModel& editor, ServoModel model, const SettingSet& set) {
    SettingSetChange result;
    std::vector<std::pair<const SettingInfo*, const SettingValue*>> order;
    for (const SettingValue& value : set) {
        // findSetting trims and normalises the name, so "L1_PWM" and "l1-pwm" find the same row.
        const SettingInfo* s = findSetting(model, value.name);
        if (s == nullptr) {
            result.error = "unknown setting '" + value.name + "' for model " + std::to_string(modelNumber(model));
            return result;
        }
        // Duplicates are found by comparing row pointers, so two spellings of one name also count
        // as given twice.
        const bool twice = std::any_of(order.begin(), order.end(), [&](const auto& o) { return o.first == s; });
        if (twice) {
            result.error = "setting '" + value.name + "' is given twice";
            return result;
        }
        order.emplace_back(s, &value);
    }
    // The sort is stable, so values keep the set's order within a phase; the phase is worked out
    // again on every comparison.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return phase(*a.first, a.second->text) < phase(*b.first, b.second->text);
    });
    for (const auto& [s, value] : order) {
        // The first refusal returns at once and leaves earlier changes in place, which is why
        // applySettingSet runs the sequence on a copy first.
        SettingChange change = changeSetting(editor, *s, value->text);
        if (!change.ok) {
            result.error = std::move(change.error);
            return result;
        }
        result.changed = result.changed || change.changed;
        if (!change.note.empty()) result.notes.push_back(std::move(change.note));
    }
    // Nothing given later may have moved a value given earlier.
    for (const auto& [s, value] : order) {
        // A later change, such as turning a switch on, can disable or rescale a setting that was
        // set earlier, so every value is checked again against the final state.
        if (!holdsSetting(editor, *s, value->text)) {
            result.error = "the settings conflict: " + value->name + " cannot be " + value->text + " together with the others";
            return result;
        }
    }
    result.ok = true;
    return result;
}

}  // namespace

SettingSet settingSetOf(const EditorModel& editor, ServoModel model) {
    SettingSet set;
    const bool overload = editor.isChecked(CheckBox::OverloadProtection);
    for (const SettingInfo& s : settingsFor(model)) {
        // The levels are left out while overload protection is off.
        if (overloadLevel(s) && !overload) continue;
        set.push_back({std::string(s.name), formatSetting(editor, s)});
    }
    return set;
}

SettingSetChange applySettingSet(EditorModel& editor, ServoModel model, const SettingSet& set) {
    EditorModel trial;
    trial.copyStateFrom(editor);
    SettingSetChange result = applyInOrder(trial, model, set);
    // A refusal leaves the real editor untouched, and so does a set that changes nothing; in both
    // cases the trial's result and notes are returned.
    if (!result.ok || !result.changed) return result;
    // The real editor gets the same sequence, and this second result is the one returned.
    return applyInOrder(editor, model, set);
}

}  // namespace servoprog::params
