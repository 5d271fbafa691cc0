/*
 * Compares two setting sets by walking the model's settings table and looking each name up in both
 * sets. Each difference can then be shown as a text line or as a JSON object typed as in the
 * settings document.
 */
#include "cli/SettingsDiff.h"

#include <algorithm>

#include "core/files/SettingJson.h"
#include "core/params/Settings.h"
#include "core/text/Printable.h"

namespace servoprog::cli {
namespace {

std::optional<std::string> valueIn(const params::SettingSet& set, std::string_view name) {
    // This is a linear search that uses the first entry with the name; nullopt means the set does
    // not name the setting.
    const auto it = std::find_if(set.begin(), set.end(), [&](const params::SettingValue& v) { return v.name == name; });
    return it == set.end() ? std::nullopt : std::optional<std::string>(it->text);
}

}  // namespace

std::vector<SettingDifference> settingDifferences(params::ServoModel model, const params::SettingSet& a,
                                                  const params::SettingSet& b) {
    std::vector<SettingDifference> differences;
    for (const params::SettingInfo& s : params::settingsFor(model)) {
        const auto x = valueIn(a, s.name);
        const auto y = valueIn(b, s.name);
        // A setting is skipped when either set lacks it or when sameSettingValue treats the two
        // texts as the same stored value.
        if (!x || !y || params::sameSettingValue(s, *x, *y)) continue;
        differences.push_back({std::string(s.name), *x, *y});
    }
    return differences;
}

std::string differenceLine(const SettingDifference& d) {
    return d.name + ": " + text::printable(d.a) + " -> " + text::printable(d.b);
}

Json differenceJson(params::ServoModel model, const SettingDifference& d) {
    const params::SettingInfo* s = params::findSetting(model, d.name);
    Json json;
    json["setting"] = d.name;
    // A name missing from the model's table keeps its raw text as a JSON string.
    json["a"] = s != nullptr ? files::settingValueJson(*s, d.a) : Json(d.a);
    json["b"] = s != nullptr ? files::settingValueJson(*s, d.b) : Json(d.b);
    return json;
}

}  // namespace servoprog::cli
