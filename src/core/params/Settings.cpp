/*
 * Holds the settings tables for the two block codecs and converts between value text and editor
 * state. Each SettingInfo row ties a name, a value kind and a range to one editor control (track
 * bar, check box, combo or spin). Lookups by model go through codecOf, and lookups by control go
 * through indexes built once from both tables. Text is trimmed, parsed by kind into a ParsedValue,
 * checked against the range and the control's enabled state, and then written to the editor;
 * formatSetting turns editor state back into text, and level values compare by the byte
 * encodeLevel gives them.
 */
#include "core/params/Settings.h"

#include "core/params/Codecs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <type_traits>

namespace servoprog::params {
namespace {

using K = SettingKind;

// The row order here is the order in which settingSetOf lists the standard page's settings; the
// function-local static is built on the first call.
const std::vector<SettingInfo>& standardTable() {
    static const std::vector<SettingInfo> settings{
        {.name = "angle", .title = "Servo angle",
         .model = ServoModel::Model850, .control = TrackBar::Angle, .kind = K::Integer, .minimum = 1,
         .maximum = 255, .start = 22,
         .help = "Travel (servo angle); narrow band halves it, SSR scales it by 100/247"},
        {.name = "neutral", .title = "Servo neutral",
         .model = ServoModel::Model850, .control = TrackBar::Neutral, .kind = K::Integer, .minimum = -127,
         .maximum = 127, .help = "Offset of the neutral (centre) position"},
        {.name = "damping", .title = "Damping factor",
         .model = ServoModel::Model850, .control = TrackBar::Damping, .kind = K::Integer, .minimum = 50,
         .maximum = 600, .start = 50, .help = "Damping factor"},
        {.name = "pwm", .title = "PWM power",
         .model = ServoModel::Model850, .control = TrackBar::PWM, .kind = K::Integer, .minimum = 100,
         .maximum = 255, .start = 100, .unit = "/255", .help = "PWM power, 100..255 stands for 39.2 % to 100 %"},
        {.name = "sensitivity", .title = "Sensitivity",
         .model = ServoModel::Model850, .control = TrackBar::Sensitivity, .kind = K::Choice,
         .maximum = 3, .start = 1, .choices = {"ultra-high", "high", "medium", "low"},
         .help = "Sensitivity (dead band) step"},
        {.name = "ppm-range", .title = "PPM range", .model = ServoModel::Model850, .control = TrackBar::PpmRange, .kind = K::Choice,
         .maximum = 2, .unit = "us", .choices = {"500-2500", "900-2100", "1100-1900"},
         .help = "Input pulse range while neither narrow band nor SSR is on"},
        {.name = "soft-start", .title = "Soft start", .model = ServoModel::Model850, .control = CheckBox::SoftStart, .kind = K::Switch,
         .maximum = 1, .help = "Soft start: after power-up the servo moves slowly to its first position"},
        {.name = "inversion", .title = "Inversion", .model = ServoModel::Model850, .control = CheckBox::Inversion, .kind = K::Switch,
         .maximum = 1, .help = "Inversion (reverse direction)"},
        {.name = "narrow-band", .title = "Narrow band",
         .model = ServoModel::Model850, .control = CheckBox::NarrowBand, .kind = K::Switch,
         .maximum = 1, .help = "Narrow band input, 450~1050 us", .disabledWhile = "ssr is on"},
        {.name = "ssr", .title = "SANWA SSR", .model = ServoModel::Model850, .control = CheckBox::SSR, .kind = K::Switch, .maximum = 1,
         .help = "SANWA SSR input, 130~470 us", .disabledWhile = "narrow-band is on"},
        {.name = "overload", .title = "Overload protection",
         .model = ServoModel::Model850, .control = CheckBox::OverloadProtection, .kind = K::Switch,
         .maximum = 1, .help = "Overload protection (three levels)"},
        {.name = "lost-signal", .title = "Lost-signal behaviour",
         .model = ServoModel::Model850, .control = Combo::LostSignal, .kind = K::Choice,
         .maximum = 2, .choices = {"release", "keep", "neutral"},
         .help = "On lost signal: release, keep position or go to neutral position"},
        {.name = "l1-pwm", .title = "Level 1 PWM limit",
         .model = ServoModel::Model850, .control = Spin::L1PWM, .kind = K::Decimal, .minimum = 29,
         .maximum = 100, .step = 0.1, .start = 60, .unit = "%", .help = "Overload level 1: PWM limit",
         .disabledWhile = "overload is off"},
        {.name = "l1-time", .title = "Level 1 time", .model = ServoModel::Model850, .control = Spin::L1Time, .kind = K::Decimal,
         .maximum = 10.5, .step = 0.2, .start = 1.5, .unit = "s",
         .help = "Overload level 1: time (steps of 0.102 s)", .disabledWhile = "overload is off"},
        {.name = "l2-pwm", .title = "Level 2 PWM limit",
         .model = ServoModel::Model850, .control = Spin::L2PWM, .kind = K::Decimal, .minimum = 29,
         .maximum = 100, .step = 0.1, .start = 40, .unit = "%", .help = "Overload level 2: PWM limit",
         .disabledWhile = "overload is off"},
        {.name = "l2-time", .title = "Level 2 time", .model = ServoModel::Model850, .control = Spin::L2Time, .kind = K::Decimal,
         .maximum = 10.5, .step = 0.2, .start = 5, .unit = "s",
         .help = "Overload level 2: time (steps of 0.102 s)", .disabledWhile = "overload is off"},
        {.name = "l3-pwm", .title = "Level 3 PWM limit",
         .model = ServoModel::Model850, .control = Spin::L3PWM, .kind = K::Decimal, .minimum = 29,
         .maximum = 100, .step = 0.1, .start = 29, .unit = "%", .help = "Overload level 3: PWM limit",
         .disabledWhile = "overload is off"},
        {.name = "l3-time", .title = "Level 3 time", .model = ServoModel::Model850, .control = Spin::L3Time, .kind = K::Decimal,
         .maximum = 10.5, .step = 0.2, .start = 10.5, .unit = "s",
         .help = "Overload level 3: time (steps of 0.102 s)", .disabledWhile = "overload is off"},
    };
    return settings;
}

// Names such as "pwm" and "inversion" appear in both tables but map to different controls, so one
// name finds a different row depending on the model.
const std::vector<SettingInfo>& compactTable() {
    static const std::vector<SettingInfo> settings{
        {.name = "pwm", .title = "PWM power",
         .model = ServoModel::Model855, .control = TrackBar::CompactPower, .kind = K::Integer, .minimum = 100,
         .maximum = 255, .start = 100, .unit = "/255", .help = "PWM power, 100..255 stands for 39.2 % to 100 %"},
        {.name = "proptl", .title = "ProPTL time", .model = ServoModel::Model855, .control = TrackBar::ProPtl, .kind = K::Integer,
         .maximum = 255, .start = 60, .unit = "0.1 s", .help = "ProPTL time in tenths of a second"},
        {.name = "inversion", .title = "Inversion",
         .model = ServoModel::Model855, .control = CheckBox::CompactInversion, .kind = K::Switch,
         .maximum = 1, .help = "Inversion (reverse direction)"},
    };
    return settings;
}

// The index is keyed by the control's enum value and starts out all nullptr, so a control that no
// row names keeps a null entry; when two rows share a control, the later row wins.
template <typename Control, std::size_t N>
std::array<const SettingInfo*, N> indexByControl() {
    std::array<const SettingInfo*, N> index{};
    for (const auto* table : {&standardTable(), &compactTable()})
        for (const SettingInfo& s : *table)
            if (const Control* c = std::get_if<Control>(&s.control)) index[static_cast<std::size_t>(*c)] = &s;
    return index;
}

// Lowercases the text and turns spaces and underscores into '-', so "Soft Start" and "soft_start"
// both become "soft-start"; names, switch words and choice words all pass through it.
std::string normalised(std::string_view text) {
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        out += ch == ' ' || ch == '_' ? '-' : static_cast<char>(std::tolower(c));
    }
    return out;
}

// Text made only of whitespace becomes empty, which every parser then rejects.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// from_chars does not accept a leading '+', so one is dropped first; the whole text must be
// consumed, so "12a" fails, and "" or "+" fails too, as does a value that overflows long long.
bool parseInteger(std::string_view text, long long& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc{} && ptr == end;
}

// The text is copied so it can be edited; the fixed format stops at an exponent, so "1e2" leaves
// text unconsumed and fails, while "60,4" reads as 60.4.
bool parseDecimal(std::string_view text, double& value) {
    std::string copy(text);
    if (!copy.empty() && copy.front() == '+') copy.erase(0, 1);
    std::replace(copy.begin(), copy.end(), ',', '.');  // either decimal separator
    const char* end = copy.data() + copy.size();
    auto [ptr, ec] = std::from_chars(copy.data(), end, value, std::chars_format::fixed);
    return !copy.empty() && ec == std::errc{} && ptr == end && std::isfinite(value);
}

// The words are normalised first, so "ON" and "Yes" count; the comma expressions store the value
// and then return true.
bool parseSwitch(std::string_view text, bool& value) {
    static constexpr std::string_view kOn[] = {"on", "yes", "true", "1"};
    static constexpr std::string_view kOff[] = {"off", "no", "false", "0"};
    const std::string t = normalised(text);
    if (std::find(std::begin(kOn), std::end(kOn), t) != std::end(kOn)) return value = true, true;
    if (std::find(std::begin(kOff), std::end(kOff), t) != std::end(kOff)) return value = false, true;
    return false;
}

// Up to three decimals, at least one: 60 -> "60.0", 1.428 -> "1.428".
std::string decimalText(double value) {
    // The value is rounded to three decimals, then trailing zeros are dropped, but never the digit
    // right after the point, so 0 ends as "0.0".
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    std::string text(buffer);
    while (text.size() > 1 && text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
    return text;
}

std::string numberText(double value) {
    // Whole values print without a point (-127, 255); others go through decimalText, so 10.5 gives
    // "10.5".
    return value == std::floor(value) ? std::to_string(static_cast<long long>(value)) : decimalText(value);
}

// For example, angle gives "1..255" and sensitivity gives "ultra-high|high|medium|low"; choice
// rows ignore minimum and maximum here.
std::string rangeText(const SettingInfo& s) {
    if (s.kind == K::Switch) return "on|off";
    std::string t;
    if (s.kind == K::Choice) {
        for (auto c : s.choices) {
            if (!t.empty()) t += '|';
            t += c;
        }
        return t;
    }
    t = numberText(s.minimum);
    t += "..";
    t += numberText(s.maximum);
    return t;
}

std::string kindText(SettingKind k) {
    switch (k) {
    case K::Integer: return "integer";
    case K::Switch: return "switch";
    case K::Choice: return "choice";
    case K::Decimal: return "decimal";
    }
    return "";
}

// Calls the EditorModel isEnabled overload that matches the control's type.
bool isEnabled(const EditorModel& e, const SettingControl& control) {
    return std::visit([&](auto c) { return e.isEnabled(c); }, control);
}

// Integer and Choice rows use track bars or combos; any other control type gives 0.
int currentIndex(const EditorModel& e, const SettingControl& control) {
    if (auto c = std::get_if<TrackBar>(&control)) return e.position(*c);
    if (auto c = std::get_if<Combo>(&control)) return e.itemIndex(*c);
    return 0;
}

}  // namespace

const std::vector<SettingInfo>& allSettings() {
    // Standard rows come first, then compact rows; the list is built once.
    static const std::vector<SettingInfo> all = [] {
        std::vector<SettingInfo> v = standardTable();
        v.insert(v.end(), compactTable().begin(), compactTable().end());
        return v;
    }();
    return all;
}

// The model's codec chooses the table; the 760's codec is None, so it has no settings and
// findSetting finds nothing for it.
const std::vector<SettingInfo>& settingsFor(ServoModel model) {
    static const std::vector<SettingInfo> none;
    switch (codecOf(model)) {
    case BlockCodec::Standard: return standardTable();
    case BlockCodec::Compact: return compactTable();
    case BlockCodec::None: return none;
    }
    return none;
}

const SettingInfo* findSetting(ServoModel model, std::string_view name) {
    // " Soft_Start " becomes "soft-start" before it is compared with the table names.
    const std::string wanted = normalised(trimmed(name));
    for (const SettingInfo& s : settingsFor(model))
        if (s.name == wanted) return &s;
    return nullptr;
}

const SettingInfo& settingFor(TrackBar c) {
    // One static index per control type, built on the first call for that type.
    static const auto index = indexByControl<TrackBar, kTrackBarCount>();
    return *index[static_cast<std::size_t>(c)];
}
const SettingInfo& settingFor(CheckBox c) {
    static const auto index = indexByControl<CheckBox, kCheckBoxCount>();
    return *index[static_cast<std::size_t>(c)];
}
const SettingInfo& settingFor(Combo c) {
    static const auto index = indexByControl<Combo, kComboCount>();
    return *index[static_cast<std::size_t>(c)];
}
const SettingInfo& settingFor(Spin c) {
    static const auto index = indexByControl<Spin, kSpinCount>();
    return *index[static_cast<std::size_t>(c)];
}

std::string decimalSettingText(double value) { return decimalText(value); }

// Integer rows print the raw position; a Choice position outside its choices gives ""; Decimal
// rows go through decimalText, so 60 prints as "60.0".
std::string formatSetting(const EditorModel& e, const SettingInfo& s) {
    switch (s.kind) {
    case K::Integer: return std::to_string(currentIndex(e, s.control));
    case K::Switch: return e.isChecked(std::get<CheckBox>(s.control)) ? "on" : "off";
    case K::Choice: {
        const int i = currentIndex(e, s.control);
        return i >= 0 && static_cast<std::size_t>(i) < s.choices.size() ? std::string(s.choices[i]) : "";
    }
    case K::Decimal: return decimalText(e.spinValue(std::get<Spin>(s.control)));
    }
    return "";
}

namespace {

// A value text as the setting's kind reads it, not yet held against the range.
struct ParsedValue {
    long long integer = 0;  // Integer; Choice: the position
    double decimal = 0;     // Decimal
    bool on = false;        // Switch
};

// A Choice accepts its word or its position as a number, so "high" and "1" both pick sensitivity
// step 1; the number is not range-checked here, as inRange does that.
bool parseValue(const SettingInfo& s, std::string_view text, ParsedValue& value, std::string& error) {
    const auto invalid = [&](std::string_view expected) {
        error = "invalid value '" + std::string(text) + "' for " + std::string(s.name) + ": expected " +
                std::string(expected) + " (" + rangeText(s) + ")";
        return false;
    };
    switch (s.kind) {
    case K::Integer:
        if (!parseInteger(text, value.integer)) return invalid("an integer");
        break;
    case K::Switch:
        if (!parseSwitch(text, value.on)) return invalid("on or off");
        break;
    case K::Choice: {
        const std::string wanted = normalised(text);
        auto it = std::find(s.choices.begin(), s.choices.end(), wanted);
        if (it != s.choices.end()) value.integer = it - s.choices.begin();
        else if (!parseInteger(text, value.integer)) return invalid("one of");
        break;
    }
    case K::Decimal:
        if (!parseDecimal(text, value.decimal)) return invalid("a number");
        break;
    }
    return true;
}

// Bounds are inclusive; a Choice is bounded by its number of choices, not by minimum and maximum,
// and a Decimal's step is not checked.
bool inRange(const SettingInfo& s, const ParsedValue& value) {
    switch (s.kind) {
    case K::Integer: return value.integer >= s.minimum && value.integer <= s.maximum;
    case K::Switch: return true;
    case K::Choice: return value.integer >= 0 && value.integer < static_cast<long long>(s.choices.size());
    case K::Decimal: return value.decimal >= s.minimum && value.decimal <= s.maximum;
    }
    return false;
}

std::string outOfRangeError(const SettingInfo& s, std::string_view text) {
    return "value '" + std::string(text) + "' for " + std::string(s.name) + " is out of range " + rangeText(s);
}

// Whether the editor holds the value already, as the servo would store it: a
// level field compares by the byte it is stored as, so 60.392 and 60.4 % are
// the same value.
bool holds(const EditorModel& e, const SettingInfo& s, const ParsedValue& value) {
    return std::visit(
        [&](auto c) {
            using C = decltype(c);
            if constexpr (std::is_same_v<C, TrackBar>) return e.position(c) == value.integer;
            else if constexpr (std::is_same_v<C, CheckBox>) return e.isChecked(c) == value.on;
            else if constexpr (std::is_same_v<C, Combo>) return e.itemIndex(c) == value.integer;
            else return encodeLevel(c, e.spinValue(c)) == encodeLevel(c, value.decimal);
        },
        s.control);
}

// "l1-time: 2.0 s stored as 1.938 s" when a level value has no byte of its
// own; empty otherwise.
std::string storedAsNote(const SettingInfo& s, const ParsedValue& value) {
    // Only Spin rows can give a note; because the three-decimal texts are compared, a difference
    // below the third decimal gives no note.
    const Spin* field = std::get_if<Spin>(&s.control);
    if (field == nullptr) return {};
    const std::string asked = decimalText(value.decimal);
    const std::string stored = decimalText(levelAsStored(*field, value.decimal));
    if (asked == stored) return {};
    const std::string unit = s.unit.empty() ? "" : " " + std::string(s.unit);
    return std::string(s.name) + ": " + asked + unit + " stored as " + stored + unit;
}

}  // namespace

// Checks form and range only, without an editor, so a disabled setting still passes.
bool checkSettingValue(const SettingInfo& s, std::string_view rawText, std::string& error) {
    const std::string_view text = trimmed(rawText);
    ParsedValue value;
    if (!parseValue(s, text, value, error)) return false;
    if (!inRange(s, value)) {
        error = outOfRangeError(s, text);
        return false;
    }
    error.clear();
    return true;
}

// If either text fails to parse, the untrimmed texts are compared exactly; otherwise "high" equals
// "1", "on" equals "yes", and decimals that encode to the same byte are equal.
bool sameSettingValue(const SettingInfo& s, std::string_view a, std::string_view b) {
    ParsedValue x;
    ParsedValue y;
    std::string error;
    if (!parseValue(s, trimmed(a), x, error) || !parseValue(s, trimmed(b), y, error)) return a == b;
    switch (s.kind) {
    case K::Integer:
    case K::Choice: return x.integer == y.integer;
    case K::Switch: return x.on == y.on;
    case K::Decimal: {
        const Spin field = std::get<Spin>(s.control);
        return encodeLevel(field, x.decimal) == encodeLevel(field, y.decimal);
    }
    }
    return false;
}

// Parses the form only, without the range check, so "300" passes for angle.
bool checkSettingForm(const SettingInfo& s, std::string_view text, std::string& error) {
    ParsedValue value;
    if (!parseValue(s, trimmed(text), value, error)) return false;
    error.clear();
    return true;
}

// The steps run in a fixed order: parse, note, already held, range, enabled, then write; each
// failure sets error and leaves ok false.
SettingChange changeSetting(EditorModel& e, const SettingInfo& s, std::string_view rawText) {
    const std::string_view text = trimmed(rawText);
    SettingChange change;
    ParsedValue value;
    if (!parseValue(s, text, value, change.error)) return change;
    // The note is made before the held test, so a value the editor already holds still reports how
    // it is stored.
    change.note = storedAsNote(s, value);
    // What the editor holds already is accepted as it is, also outside the
    // range a user may type: a servo may hold such a value, and naming it
    // again must not refuse or alter it.
    if (holds(e, s, value)) {
        change.ok = true;
        return change;
    }
    if (!inRange(s, value)) {
        change.error = outOfRangeError(s, text);
        // A refused value has no stored form, so the note is dropped.
        change.note.clear();
        return change;
    }
    // disabledWhile supplies the reason, as in "l1-pwm cannot be changed while overload is off".
    if (!isEnabled(e, s.control)) {
        change.error = std::string(s.name) + " cannot be changed while " +
                       (s.disabledWhile.empty() ? std::string("it is disabled") : std::string(s.disabledWhile));
        change.note.clear();
        return change;
    }
    std::visit(
        [&](auto c) {
            using C = decltype(c);
            // The range check has passed, so the integer fits the int cast.
            if constexpr (std::is_same_v<C, TrackBar>) e.setPosition(c, static_cast<int>(value.integer));
            else if constexpr (std::is_same_v<C, CheckBox>) e.setChecked(c, value.on);
            else if constexpr (std::is_same_v<C, Combo>) e.setItemIndex(c, static_cast<int>(value.integer));
            else e.userSetSpinValue(c, value.decimal);
        },
        s.control);
    change.ok = true;
    // changed is set only on this path; the held-already return leaves it false.
    change.changed = true;
    return change;
}

// Text that does not parse never counts as held.
bool holdsSetting(const EditorModel& e, const SettingInfo& s, std::string_view text) {
    ParsedValue value;
    std::string error;
    return parseValue(s, trimmed(text), value, error) && holds(e, s, value);
}

// Keeps only ok and the error; the note and changed are dropped.
bool applySetting(EditorModel& e, const SettingInfo& s, std::string_view text, std::string& error) {
    SettingChange change = changeSetting(e, s, text);
    error = std::move(change.error);
    return change.ok;
}

std::string settingRange(const SettingInfo& s) {
    std::string range = rangeText(s);
    // For pwm this gives "100..255 /255".
    if (!s.unit.empty()) range += ' ' + std::string(s.unit);
    return range;
}

std::string describeSetting(const SettingInfo& s) {
    // Three columns: name, kind with range and unit, help.
    std::string line(s.name);
    // The name column is at least 13 wide and always leaves two spaces; the range column is at
    // least 40 wide.
    line.resize(std::max<std::size_t>(line.size() + 2, 13), ' ');
    std::string range = std::string(kindText(s.kind)) + ' ' + settingRange(s);
    range.resize(std::max<std::size_t>(range.size() + 2, 40), ' ');
    return line + range + std::string(s.help);
}

}  // namespace servoprog::params
