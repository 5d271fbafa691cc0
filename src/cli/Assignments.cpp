/*
 * Turns NAME=VALUE texts into settings. split cuts each text at its first '='; checkAssignments
 * looks the name up in each given model and checks the value without an editor; applyAssignments
 * changes the editor one assignment at a time. Both stop at the first bad text with a CliExit
 * usage error. For a name that no given model has, unknownName builds that error, naming another
 * model that has the setting or suggesting a close name.
 */
#include "cli/Assignments.h"

#include <algorithm>
#include <string_view>

#include "cli/CommandRegistry.h"
#include "cli/Suggestion.h"
#include "core/params/Settings.h"

namespace servoprog::cli {

namespace {

constexpr std::string_view kSeeHelp = " (servoctl --help lists them)";

struct Assignment {
    std::string name;
    std::string value;
};

// Only the first '=' splits, so "a=b=c" gives the name "a" and the value "b=c"; an empty name or
// value is left to the lookup to refuse.
Assignment split(const std::string& text) {
    const auto eq = text.find('=');
    if (eq == std::string::npos) throw CliExit(kExitUsage, "'" + text + "' is not NAME=VALUE");
    return {text.substr(0, eq), text.substr(eq + 1)};
}

// A name that none of `models` has: another model's setting, a typing
// error close to a name, or neither.
[[noreturn]] void unknownName(const std::string& name, const std::vector<params::ServoModel>& models) {
    // The first model outside `models`, in modelsWithSettings order, that knows the name decides
    // the message, which names models.front() as the model asked for.
    for (auto other : modelsWithSettings()) {
        if (std::find(models.begin(), models.end(), other) != models.end()) continue;
        if (params::findSetting(other, name) != nullptr) {
            throw CliExit(kExitUsage, "'" + name + "' is a setting of model " + std::to_string(params::modelNumber(other)) +
                                          ", not of model " + std::to_string(params::modelNumber(models.front())) +
                                          std::string(kSeeHelp));
        }
    }
    // Each name of the given models goes in once, as the candidates for the suggestion.
    std::vector<std::string> names;
    for (auto model : models) {
        for (const auto& s : params::settingsFor(model)) {
            if (std::find(names.begin(), names.end(), s.name) == names.end()) names.emplace_back(s.name);
        }
    }
    throw CliExit(kExitUsage, "unknown setting '" + name + "'" + suggestion(name, names, kSeeHelp));
}

}  // namespace

std::vector<params::ServoModel> modelsWithSettings() {
    std::vector<params::ServoModel> models;
    for (const auto& m : params::kServoModels)
        if (m.codec != params::BlockCodec::None) models.push_back(m.model);
    return models;
}

void checkAssignments(const std::vector<std::string>& assignments, const std::vector<params::ServoModel>& models,
                      RangeCheck range) {
    for (const auto& text : assignments) {
        const Assignment a = split(text);
        std::string firstError;
        bool named = false;
        bool accepted = false;
        // Models are tried in order and the first one that accepts the value ends the search; when
        // none accepts, only the first model's error is kept for the message.
        for (auto model : models) {
            const auto* setting = params::findSetting(model, a.name);
            if (setting == nullptr) continue;
            named = true;
            std::string error;
            // Now checks the value against the range a user may type; WhenHeld checks only its
            // form.
            const bool fits = range == RangeCheck::Now ? params::checkSettingValue(*setting, a.value, error)
                                                       : params::checkSettingForm(*setting, a.value, error);
            if (fits) {
                accepted = true;
                break;
            }
            if (firstError.empty()) firstError = error;
        }
        // An unknown name is reported before a bad value, since no model gave an error to report.
        if (!named) unknownName(a.name, models);
        if (!accepted) throw CliExit(kExitUsage, firstError);
    }
}

AssignmentsApplied applyAssignments(params::EditorModel& editor, params::ServoModel model,
                                    const std::vector<std::string>& assignments) {
    // A model with an empty settings table is refused even for an empty list of assignments.
    if (params::settingsFor(model).empty()) {
        throw CliExit(kExitUsage, "the servo model " + std::to_string(params::modelNumber(model)) + " has no settings to change");
    }
    AssignmentsApplied applied;
    for (const auto& text : assignments) {
        const Assignment a = split(text);
        const auto* setting = params::findSetting(model, a.name);
        // unknownName never returns, so `setting` is not null below.
        if (setting == nullptr) unknownName(a.name, {model});
        params::SettingChange change = params::changeSetting(editor, *setting, a.value);
        if (!change.ok) throw CliExit(kExitUsage, change.error);
        // `changed` stays true once any assignment changed a value.
        applied.changed = applied.changed || change.changed;
        if (!change.note.empty()) applied.notes.push_back(std::move(change.note));
    }
    return applied;
}

}  // namespace servoprog::cli
