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

enum class RangeCheck {
    Now,        // a value outside the range a user may type is an error here
    WhenHeld,   // it is accepted later if the target holds it already
};

// Checks the form, name and value of every assignment for a servo of one of
// `models` (write learns the model only from the servo): what can be told
// without the editor. Throws CliExit(kExitUsage) naming the first bad one.
void checkAssignments(const std::vector<std::string>& assignments, const std::vector<params::ServoModel>& models,
                      RangeCheck range = RangeCheck::Now);

struct AssignmentsApplied {
    bool changed = false;            // some setting took a new value
    std::vector<std::string> notes;  // values stored as a neighbour: "l1-time: 2.0 s stored as 1.938 s"
};

// Applies NAME=VALUE texts in order through the editor, as a user's changes.
// A value the editor holds already is accepted as it is. Throws
// CliExit(kExitUsage) naming the first bad one; the ones before it have
// changed the editor.
AssignmentsApplied applyAssignments(params::EditorModel& editor, params::ServoModel model,
                                    const std::vector<std::string>& assignments);

}  // namespace servoprog::cli
