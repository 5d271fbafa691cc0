// One setting's value as the settings document types it: integers and levels
// as numbers, switches as booleans, named positions as strings. Shared by the
// document and by what compares documents (servoctl diff).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "core/params/Settings.h"

namespace servoprog::files {

// `text` as formatSetting writes it ("22", "on", "high", "60.392"); a text that
// does not read as the setting's kind stays a string.
nlohmann::ordered_json settingValueJson(const params::SettingInfo& setting, const std::string& text);

}  // namespace servoprog::files
