// The editor's settings as servoctl prints them.
#pragma once

#include "cli/Output.h"
#include "core/params/EditorModel.h"
#include "core/params/ServoModel.h"

namespace servoprog::cli {

// One field per setting of the model, named as `set` and `--set` take them.
// Text output carries the unit; JSON gives numbers bare.
void appendSettings(Record& record, const params::EditorModel& editor, params::ServoModel model);

// Help text listing every setting with its range and unit.
std::string settingsHelp();

}  // namespace servoprog::cli
