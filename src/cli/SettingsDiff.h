// The settings in which two sets differ, for `servoctl diff` and for a
// station servo that fails its verification.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/Output.h"
#include "core/params/ServoModel.h"
#include "core/params/SettingSet.h"

namespace servoprog::cli {

struct SettingDifference {
    std::string name;
    std::string a;
    std::string b;
};

// In the settings table's order, the settings both sets name. A setting only
// one of them names is not compared: a document may name only some, and the
// overload levels are left out while overload protection is off (the
// overload line then shows the difference). Values that the servo stores
// alike count as equal (60.4 and 60.392 % are one byte).
std::vector<SettingDifference> settingDifferences(params::ServoModel model, const params::SettingSet& a,
                                                  const params::SettingSet& b);

// "angle: 22 -> 120".
std::string differenceLine(const SettingDifference& difference);

// {"setting": "angle", "a": 22, "b": 120}, values typed as in the settings document.
Json differenceJson(params::ServoModel model, const SettingDifference& difference);

}  // namespace servoprog::cli
