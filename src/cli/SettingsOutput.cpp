#include "SettingsOutput.h"

#include "CommandRegistry.h"
#include "params/Settings.h"

namespace servoprog::cli {

void appendSettings(Record& record, const params::EditorModel& editor, int model) {
    for (const auto& s : params::settingsFor(model)) {
        const bool numeric = s.kind == params::SettingKind::Integer || s.kind == params::SettingKind::Decimal;
        record.push_back({std::string(s.name), params::formatSetting(editor, s), numeric});
    }
}

void applyAssignments(params::EditorModel& editor, int model, const std::vector<std::string>& assignments) {
    if (params::settingsFor(model).empty()) {
        throw CliExit(kExitUsage, "the servo model " + std::to_string(model) + " has no settings to change");
    }
    for (const auto& a : assignments) {
        const auto eq = a.find('=');
        if (eq == std::string::npos) throw CliExit(kExitUsage, "'" + a + "' is not NAME=VALUE");
        const std::string name = a.substr(0, eq);
        const auto* setting = params::findSetting(model, name);
        if (setting == nullptr) {
            throw CliExit(kExitUsage, "unknown setting '" + name + "' for model " + std::to_string(model) +
                                          " (see servoctl --help)");
        }
        std::string error;
        if (!params::applySetting(editor, *setting, a.substr(eq + 1), error)) {
            throw CliExit(kExitUsage, name + ": " + error);
        }
    }
}

std::string settingsHelp() {
    std::string text = "Settings (NAME=VALUE):\n";
    int model = 0;
    for (const auto& s : params::allSettings()) {
        if (s.model != model) {
            model = s.model;
            text += model == 850 ? "  model 850 (standard page):\n" : "  model 855 (compact page):\n";
        }
        text += "    " + params::describeSetting(s) + "\n";
    }
    return text;
}

}  // namespace servoprog::cli
