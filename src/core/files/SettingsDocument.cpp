/*
 * Reads and writes the JSON settings document. settingsDocumentText writes the format, the model
 * number, an optional servo description and each setting typed by settingValueJson.
 * parseSettingsDocument checks the size, duplicate keys, format, model and every setting, and
 * settingText turns each JSON value back into the text `servoctl set` takes. readSettingsDocument
 * opens only a regular file and hands its bytes to the parser. Every problem found in a read file
 * becomes an Invalid result whose message names where it was found and goes through
 * text::printable.
 */
#include "core/files/SettingsDocument.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/files/ExistingFile.h"
#include "core/files/SettingJson.h"
#include "core/params/Settings.h"
#include "core/text/Printable.h"

namespace servoprog::files {
namespace {

using Json = nlohmann::ordered_json;

std::string shortest(double value) {
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return ec == std::errc{} ? std::string(buffer.data(), end) : std::string("nan");
}

// Booleans are named by their value, so a message reads "found true" rather than naming the type;
// every number is "a number".
std::string typeName(const Json& value) {
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    if (value.is_number()) return "a number";
    return value.type_name();  // "string", "null", "object", "array"
}

// The value's text as `servoctl set` takes it, or the reason the JSON type
// does not fit the setting.
bool settingText(const params::SettingInfo& s, const Json& value, std::string& text, std::string& problem) {
    const std::string where = "settings." + std::string(s.name) + ": ";
    switch (s.kind) {
    case params::SettingKind::Integer:
        if (value.is_number_integer()) {
            // Unsigned and signed JSON integers are each read as their own type, so a value above
            // the int64 range is not turned negative.
            text = value.is_number_unsigned() ? std::to_string(value.get<std::uint64_t>())
                                              : std::to_string(value.get<std::int64_t>());
            return true;
        }
        if (value.is_number_float()) {
            const double d = value.get<double>();
            // A float with no fraction counts as an integer: 3.0 gives "3", while 2.5, infinity or
            // 1e20 fall through to the problem. The 1e15 bound keeps the value well inside long
            // long before the cast.
            if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
                text = std::to_string(static_cast<long long>(d));
                return true;
            }
        }
        // Numbers are quoted in the message and other types named: 2.5 gives "expected an integer,
        // found 2.5".
        problem = where + "expected an integer, found " + (value.is_number() ? shortest(value.get<double>()) : typeName(value));
        return false;
    case params::SettingKind::Decimal:
        if (value.is_number()) {
            text = params::decimalSettingText(value.get<double>());
            return true;
        }
        problem = where + "expected a number, found " + typeName(value);
        return false;
    case params::SettingKind::Switch:
        if (value.is_boolean()) {
            text = value.get<bool>() ? "on" : "off";
            return true;
        }
        problem = where + "expected true or false, found " + typeName(value);
        return false;
    case params::SettingKind::Choice:
        if (value.is_string()) {
            // Any string is passed on; whether it names one of the setting's positions is not
            // checked here.
            text = value.get<std::string>();
            return true;
        }
        problem = where + "expected one of the names of " + std::string(s.name) + " as a string, found " + typeName(value);
        return false;
    }
    return false;
}

// nlohmann's messages start with "[json.exception.parse_error.101] " and may
// quote the bytes last read, which came from the file.
std::string parseProblem(const std::exception& e) {
    std::string what = e.what();
    const auto bracket = what.find("] ");
    // Only a message that starts with the library's tag loses it, up to and including "] "; the
    // rest goes through printable because it may hold bytes from the file.
    if (what.rfind("[json.exception", 0) == 0 && bracket != std::string::npos) what.erase(0, bracket + 2);
    return text::printable(what);
}

DocumentRead invalid(std::string problem) {
    DocumentRead read;
    read.result = DocumentRead::Invalid;
    // Invalid means the file was opened and read, so the kind is Regular.
    read.kind = FileKind::Regular;
    read.problem = std::move(problem);
    return read;
}

const std::string* stringMember(const Json& object, const char* key) {
    const auto it = object.find(key);
    // Null when the key is missing or its value is not a string, so a servo field of another type
    // is skipped rather than refused.
    return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

}  // namespace

Json settingValueJson(const params::SettingInfo& s, const std::string& text) {
    const auto whole = [&text](auto& value) {
        // Text is only typed when from_chars takes all of it: "22" gives 22, while "22x" or ""
        // stays a string.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        return ec == std::errc{} && end == text.data() + text.size();
    };
    switch (s.kind) {
    case params::SettingKind::Integer:
        if (long long value = 0; whole(value)) return value;
        break;
    case params::SettingKind::Decimal:
        if (double value = 0; whole(value)) return value;
        break;
    case params::SettingKind::Switch:
        // "on" gives true and "off" false; any other text stays a string.
        if (text == "on" || text == "off") return text == "on";
        break;
    case params::SettingKind::Choice: break;
    }
    return text;
}

std::string isoDate(std::string_view yearMonthDay) {
    int year = 0, month = 0, day = 0;
    char rest = 0;
    const std::string text(yearMonthDay);
    // Exactly three fields must match, since a fourth conversion means text after the day:
    // "2024/1/5" gives "2024-01-05", "2024/1/5x" gives an empty string.
    if (std::sscanf(text.c_str(), "%d/%d/%d%c", &year, &month, &day, &rest) != 3) return {};
    static constexpr std::array<int, 12> kDays{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return {};
    // The table allows 29 for February and the leap test takes it back: 2023/2/29 gives an empty
    // string, 2024/2/29 stays.
    if (day > kDays[month - 1] || (month == 2 && day == 29 && !leap)) return {};
    char iso[40];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, day);
    return iso;
}

std::string settingsDocumentText(const SettingsDocument& document) {
    Json json;
    json["format"] = kSettingsDocumentFormat;
    json["model"] = params::modelNumber(document.model);
    if (document.servo) {
        Json servo;
        servo["name"] = document.servo->name;
        servo["firmware"] = document.servo->firmware;
        // An empty manufacturing date is written as null.
        servo["manufactured"] = document.servo->manufactured.empty() ? Json() : Json(document.servo->manufactured);
        json["servo"] = servo;
    }
    Json settings = Json::object();
    for (const auto& value : document.settings) {
        const params::SettingInfo* s = params::findSetting(document.model, value.name);
        // A name the model does not know keeps its text as a string.
        settings[value.name] = s != nullptr ? settingValueJson(*s, value.text) : Json(value.text);
    }
    json["settings"] = settings;
    // Indented by two spaces, non-ASCII escaped, and bytes that are not valid UTF-8 replaced
    // instead of throwing; a final newline ends the text.
    return json.dump(2, ' ', true, Json::error_handler_t::replace) + "\n";
}

DocumentRead parseSettingsDocument(std::string_view text) {
    // Checked before parsing, so an oversized text is never parsed.
    if (text.size() > kSettingsDocumentMaxSize) {
        DocumentRead read;
        read.result = DocumentRead::TooLarge;
        read.kind = FileKind::Regular;
        return read;
    }
    // A key given twice in one object is refused: which of the two was meant
    // cannot be told, and JSON readers disagree on which one wins.
    std::vector<std::set<std::string>> keys;
    std::string duplicate;
    const Json::parser_callback_t noteKeys = [&](int, Json::parse_event_t event, Json& parsed) {
        // One set of keys per open object, pushed and popped with the nesting, so the same key in
        // two different objects is allowed; only the first duplicate is kept for the message.
        if (event == Json::parse_event_t::object_start) keys.emplace_back();
        else if (event == Json::parse_event_t::object_end && !keys.empty()) keys.pop_back();
        else if (event == Json::parse_event_t::key && !keys.empty() && !keys.back().insert(parsed.get<std::string>()).second &&
                 duplicate.empty())
            duplicate = parsed.get<std::string>();
        // Returning true keeps every value in the parsed result.
        return true;
    };
    Json json;
    try {
        json = Json::parse(text.begin(), text.end(), noteKeys);
    } catch (const Json::exception& e) {
        return invalid(parseProblem(e));
    }
    if (!duplicate.empty()) return invalid("the key \"" + text::printable(duplicate) + "\" is given twice");
    if (!json.is_object()) return invalid("a settings document is a JSON object");

    const auto format = json.find("format");
    if (format == json.end() || !format->is_number_integer()) return invalid("\"format\" is missing or not a number");
    if (format->get<long long>() != kSettingsDocumentFormat) {
        return invalid("format " + format->dump() + " is not the one this program reads (" +
                       std::to_string(kSettingsDocumentFormat) + ")");
    }
    const auto modelField = json.find("model");
    if (modelField == json.end() || !modelField->is_number_integer()) return invalid("\"model\" is missing or not a number");
    const long long number = modelField->get<long long>();
    // The range check comes before the cast to int, so a huge number cannot wrap into a known
    // model; out of range gives None, which has no settings and is refused below.
    const auto model = number > 0 && number < 100000 ? params::modelFromNumber(static_cast<int>(number)) : params::ServoModel::None;
    if (params::settingsFor(model).empty()) return invalid("model " + modelField->dump() + " has no settings this program knows");

    DocumentRead read;
    read.result = DocumentRead::Ok;
    read.kind = FileKind::Regular;
    read.document.model = model;

    // The servo part is optional and ignored when it is not an object.
    if (const auto servo = json.find("servo"); servo != json.end() && servo->is_object()) {
        ServoDescription description;
        if (const auto* name = stringMember(*servo, "name")) description.name = *name;
        if (const auto* firmware = stringMember(*servo, "firmware")) description.firmware = *firmware;
        if (const auto* date = stringMember(*servo, "manufactured")) description.manufactured = *date;
        read.document.servo = description;
    }

    const auto settings = json.find("settings");
    if (settings == json.end() || !settings->is_object()) return invalid("\"settings\" is missing or not an object");
    for (const auto& [name, value] : settings->items()) {
        const params::SettingInfo* s = params::findSetting(model, name);
        // A name findSetting accepts must also equal the setting's own name exactly, or it is
        // refused. The first bad name or value ends the read.
        if (s == nullptr || s->name != name) {
            return invalid("settings: \"" + text::printable(name) + "\" is no setting of model " + std::to_string(number));
        }
        std::string valueText;
        std::string problem;
        if (!settingText(*s, value, valueText, problem)) return invalid(problem);
        // Settings keep the document's order, as ordered_json keeps the order of its members.
        read.document.settings.push_back({name, valueText});
    }
    return read;
}

DocumentRead readSettingsDocument(const std::filesystem::path& path) {
    DocumentRead read;
    const OpenedFile opened = openRegularFile(path);
    read.kind = opened.kind;
    if (opened.file == nullptr) {
        // A failed open of a missing or regular file is CannotOpen; a refused folder, device, FIFO
        // or socket is NotAFile.
        read.result = opened.kind == FileKind::Missing || opened.kind == FileKind::Regular ? DocumentRead::CannotOpen
                                                                                          : DocumentRead::NotAFile;
        return read;
    }
    // One byte past the bound tells a file that is too large, also one that
    // grew since it was looked at.
    std::string text(static_cast<std::size_t>(kSettingsDocumentMaxSize) + 1, '\0');
    const std::size_t n = std::fread(text.data(), 1, text.size(), opened.file);
    const bool failed = std::ferror(opened.file) != 0;
    // Closed before the error is acted on, so the file is closed on every path after a successful
    // open.
    std::fclose(opened.file);
    if (failed) return read;
    // Example: with a bound of N, a file of N+5 bytes reads N+1 bytes, which parseSettingsDocument
    // reports as TooLarge.
    text.resize(n);
    return parseSettingsDocument(text);
}

bool isSettingsDocumentName(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // Only ASCII letters are lowered, so ".JSON" matches; "a.json.bak" has the extension ".bak"
    // and does not.
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension == ".json";
}

}  // namespace servoprog::files
