// The servo settings, each described once: its command-line name and title,
// the editor control that holds it, its kind, range, unit and help, and how a
// value text is parsed and printed. The editor takes its ranges and start
// values from here, servoctl lists and parses settings through it, and the
// window takes its ranges from the editor and its tooltips and screen-reader
// names from here.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/params/EditorModel.h"
#include "core/params/ServoModel.h"

namespace servoprog::params {

enum class SettingKind {
    Integer,  // a track bar position, written in decimal
    Switch,   // a check box: "on" or "off"
    Choice,   // a track bar or list whose positions have names
    Decimal,  // a level field, percent or seconds
};

using SettingControl = std::variant<TrackBar, CheckBox, Combo, Spin>;

struct SettingInfo {
    std::string_view name;  // "angle", "ppm-range", "l1-pwm", ...
    std::string_view title;  // the setting in words, as a screen reader names its control: "Servo angle"
    ServoModel model = ServoModel::None;
    SettingControl control;
    SettingKind kind;
    double minimum = 0;     // Integer, Decimal; Choice: 0
    double maximum = 0;     // Integer, Decimal; Choice: last index
    double step = 1;        // the user's spin step (Decimal)
    double start = 0;       // the control's value when the window opens
    std::string_view unit{};  // for help texts: "us", "%", "s", "0.1 s"
    std::vector<std::string_view> choices{};  // Choice: value names by position
    std::string_view help{};
    std::string_view disabledWhile{};  // why the control may be disabled, or empty
};

// The settings of one model (850 or 855); empty for a model without a codec.
// findSetting and settingFor return elements of these vectors.
const std::vector<SettingInfo>& settingsFor(ServoModel model);
// A copy of every setting of both models, standard page first, for listings.
const std::vector<SettingInfo>& allSettings();
// A model's setting by its name, or nullptr.
const SettingInfo* findSetting(ServoModel model, std::string_view name);

// The setting that a control holds (every editor control holds exactly one).
const SettingInfo& settingFor(TrackBar c);
const SettingInfo& settingFor(CheckBox c);
const SettingInfo& settingFor(Combo c);
const SettingInfo& settingFor(Spin c);

// The setting's current value as text that applySetting accepts back:
// "22", "-5", "on", "high", "60.392", "1.428". Decimals carry up to three
// digits, enough for the level bytes to survive a round trip.
std::string formatSetting(const EditorModel& editor, const SettingInfo& setting);

// How one setting's change went.
struct SettingChange {
    bool ok = false;       // applied, or held already
    bool changed = false;  // the editor took a new value
    std::string error;     // why not, when !ok
    // Set when a level value has no byte of its own and the servo will hold
    // a neighbour: "l1-time: 2.0 s stored as 1.938 s".
    std::string note;
};

// A level value's text as formatSetting writes it: up to three decimals, at
// least one ("60.392", "2.0").
std::string decimalSettingText(double value);

// Parses text and applies it through the editor's setters, as a user's change
// would (handlers and interlocks run). A value the editor holds already (a
// level value: one stored as the same byte) is accepted and changes nothing,
// also when it lies outside the range a user may type, since a servo may hold
// such a value. Otherwise a value that does not parse, lies out of range, or
// would change a control that is disabled is an error, and the editor is left
// alone.
SettingChange changeSetting(EditorModel& editor, const SettingInfo& setting, std::string_view text);
// Whether `text` parses and the editor holds that value already (as
// changeSetting decides it); changes nothing.
bool holdsSetting(const EditorModel& editor, const SettingInfo& setting, std::string_view text);
// changeSetting with only its verdict: false, with error set, when refused.
bool applySetting(EditorModel& editor, const SettingInfo& setting, std::string_view text, std::string& error);

// The values a setting takes, with its unit: "1..255", "29..100 %",
// "500-2500|900-2100|1100-1900 us", "on|off".
std::string settingRange(const SettingInfo& setting);

// What applySetting checks before it looks at the editor: the text parses and
// lies in the setting's range. False, with the same error, when it does not.
bool checkSettingValue(const SettingInfo& setting, std::string_view text, std::string& error);

// Whether two value texts of a setting stand for the same value as the servo
// stores it ("60.4" and "60.392" are one level byte; "High" and "high" one
// position). Texts that do not parse are the same only when equal.
bool sameSettingValue(const SettingInfo& setting, std::string_view a, std::string_view b);

// Only whether the text parses as a value of the setting, in range or not.
bool checkSettingForm(const SettingInfo& setting, std::string_view text, std::string& error);

// A line of help for a setting, e.g. "angle  integer 1..255  Travel ...".
std::string describeSetting(const SettingInfo& setting);

}  // namespace servoprog::params
