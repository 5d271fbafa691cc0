/*
 * Turns the editor's settings into output fields and builds the settings help text, both in the
 * order of the settings table.
 */
#include "cli/SettingsOutput.h"

#include <cstdio>
#include <string>

#include "core/params/Settings.h"

namespace servoprog::cli {

namespace {
// The value as a person reads it: with its unit, and raw device steps also in
// the unit the window shows ("200 (78.4 %)", "30 (3.0 s)").
std::string withUnit(const params::SettingInfo& s, const std::string& value) {
    if (s.unit.empty()) return value;
    const auto steps = [&](double factor, const char* unit) {
        char text[48];
        // Raw steps are scaled for display. For example, 200 with unit /255 gives 200 × 100/255 =
        // 78.4, shown as "200 (78.4 %)"; 30 with unit 0.1 s shows "30 (3.0 s)".
        std::snprintf(text, sizeof text, "%s (%.1f %s)", value.c_str(), std::stod(value) * factor, unit);
        return std::string(text);
    };
    if (s.unit == "/255") return steps(100.0 / 255.0, "%");
    if (s.unit == "0.1 s") return steps(0.1, "s");
    // Any other unit is simply appended after a blank.
    return value + " " + std::string(s.unit);
}
}  // namespace

void appendSettings(Record& record, const params::EditorModel& editor, params::ServoModel model) {
    for (const auto& s : params::settingsFor(model)) {
        // Only integer and decimal settings are marked as numbers, so JSON prints them bare and
        // every other kind as a string.
        const bool numeric = s.kind == params::SettingKind::Integer || s.kind == params::SettingKind::Decimal;
        const std::string value = params::formatSetting(editor, s);
        record.push_back({std::string(s.name), value, numeric, withUnit(s, value)});
    }
}

std::string settingsHelp() {
    std::string text = "Settings (NAME=VALUE):\n";
    auto model = params::ServoModel::None;
    for (const auto& s : params::allSettings()) {
        // A model header is written each time the model changes, so one model's settings appear
        // under one header only when they sit together in allSettings.
        if (s.model != model) {
            model = s.model;
            const bool standard = params::codecOf(model) == params::BlockCodec::Standard;
            text += "  model " + std::to_string(params::modelNumber(model)) +
                    (standard ? " (standard page):\n" : " (compact page):\n");
        }
        text += "    " + params::describeSetting(s) + "\n";
    }
    return text;
}

}  // namespace servoprog::cli
