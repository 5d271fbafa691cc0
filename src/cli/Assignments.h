// NAME=VALUE settings from the command line: checked against the settings
// table before any device is opened, applied through the editor afterwards.
#pragma once

#include <string>
#include <vector>

#include "core/params/EditorModel.h"
#include "core/params/ServoModel.h"

namespace servoprog::cli {

// The servo models whose settings the command line can name: those whose
// block this tool decodes.
std::vector<params::ServoModel> modelsWithSettings();

// Checks the form, name and value of every assignment for a servo of one of
// `models` (write learns the model only from the servo): what can be told
// without the editor. Throws CliExit(kExitUsage) naming the first bad one.
void checkAssignments(const std::vector<std::string>& assignments, const std::vector<params::ServoModel>& models);

// Applies NAME=VALUE texts in order through the editor, as a user's changes.
// Throws CliExit(kExitUsage) naming the first bad one; the ones before it
// have changed the editor.
void applyAssignments(params::EditorModel& editor, params::ServoModel model, const std::vector<std::string>& assignments);

}  // namespace servoprog::cli
