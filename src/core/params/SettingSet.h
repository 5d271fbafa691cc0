// A whole set of settings, by name and value text: what a settings document
// holds, what `servoctl diff` compares, what the editor is given from one.
#pragma once

#include <string>
#include <vector>

#include "core/params/EditorModel.h"
#include "core/params/ServoModel.h"

namespace servoprog::params {

struct SettingValue {
    std::string name;  // as the settings table names it: "angle", "l1-pwm"
    std::string text;  // as formatSetting writes it: "22", "on", "high", "60.392"
    bool operator==(const SettingValue&) const = default;
};
using SettingSet = std::vector<SettingValue>;

// The editor's settings of `model`, in the settings table's order. The
// overload levels are left out while overload protection is off: the servo
// does not use them then, and the editor does not hold the block's.
SettingSet settingSetOf(const EditorModel& editor, ServoModel model);

struct SettingSetChange {
    bool ok = false;
    bool changed = false;            // some setting took a new value
    std::vector<std::string> notes;  // values stored as a neighbour (see SettingChange)
    std::string error;               // why not, when !ok; the editor is then unchanged
};

// Gives the editor every value of `set` (each name at most once, every name a
// setting of `model`). The order of the set does not matter: switches that
// turn off go first, then those that turn on, then the rest, so that no
// interlock refuses a value or rescales one given after it. Afterwards every
// setting must hold its value; if one does not, or any value is refused,
// nothing is changed. Tried on a copy first, so a refusal leaves the editor
// (and the window that mirrors it) untouched.
SettingSetChange applySettingSet(EditorModel& editor, ServoModel model, const SettingSet& set);

}  // namespace servoprog::params
