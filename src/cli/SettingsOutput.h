// The editor's settings as servoctl prints them.
#pragma once

#include "cli/Output.h"
#include "core/params/EditorModel.h"

namespace servoprog::cli {

// One field per setting of the model, named as `set` and `--set` take them.
// Text output carries the unit; JSON gives numbers bare.
void appendSettings(Record& record, const params::EditorModel& editor, int model);

// Help text listing every setting with its range and unit.
std::string settingsHelp();

}  // namespace servoprog::cli
