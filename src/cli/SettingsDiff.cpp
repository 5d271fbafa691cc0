#include "cli/SettingsDiff.h"

#include <algorithm>
#include <charconv>

#include "core/params/Settings.h"
#include "core/text/Printable.h"

namespace servoprog::cli {
namespace {

std::optional<std::string> valueIn(const params::SettingSet& set, std::string_view name) {
    const auto it = std::find_if(set.begin(), set.end(), [&](const params::SettingValue& v) { return v.name == name; });
    return it == set.end() ? std::nullopt : std::optional<std::string>(it->text);
}

Json typed(const params::SettingInfo* s, const std::string& value) {
    const std::string* text = &value;
    if (s == nullptr) return *text;
    switch (s->kind) {
    case params::SettingKind::Switch:
        if (*text == "on" || *text == "off") return *text == "on";
        break;
    case params::SettingKind::Integer:
    case params::SettingKind::Decimal: {
        double value = 0;
        const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
        if (ec != std::errc{} || end != text->data() + text->size()) break;
        if (s->kind == params::SettingKind::Integer) return static_cast<long long>(value);
        return value;
    }
    case params::SettingKind::Choice: break;
    }
    return *text;
}

}  // namespace

std::vector<SettingDifference> settingDifferences(params::ServoModel model, const params::SettingSet& a,
                                                  const params::SettingSet& b) {
    std::vector<SettingDifference> differences;
    for (const params::SettingInfo& s : params::settingsFor(model)) {
        const auto x = valueIn(a, s.name);
        const auto y = valueIn(b, s.name);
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
    json["a"] = typed(s, d.a);
    json["b"] = typed(s, d.b);
    return json;
}

}  // namespace servoprog::cli
