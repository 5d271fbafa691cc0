// Data on stdout: "name: value" lines, or JSON with --json.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace servoprog::cli {

struct Field {
    std::string name;
    std::string value;
    bool number = false;  // printed bare in JSON
    std::string display{};  // the text form when it differs from the value, e.g. with a unit
};
using Record = std::vector<Field>;

// One field of a CSV row, always quoted, its bytes made printable, and a
// leading = + - @ defused with an apostrophe so that a spreadsheet shows it
// as text instead of running it as a formula.
std::string csvField(const std::string& text);
void printRecord(const Record& record, bool json);

using Json = nlohmann::ordered_json;

// A record as one JSON object; a number field whose value is "null" is null.
Json recordJson(const Record& record);

// JSON on stdout is always ASCII: every other character is escaped as \uXXXX,
// so that no byte from a device or a file reaches a terminal as it is, and
// bytes that are not UTF-8 come out as U+FFFD. One object a line.
void printJson(const Json& json);
// A JSON text made elsewhere (a settings document), printed as it is.
void printJsonText(const std::string& text);

// With --json, an error also comes out on stdout as one JSON object,
// {"error": "...", "exit": 2}, unless the command printed its JSON already:
// a program reading stdout then always gets JSON.
void reportErrorsAsJson(bool on);
// The reason a failing command gives: its error box or its last status line.
void rememberProblem(const std::string& message);
// Called once at the end with the exit status and the error message, if any.
void finishJsonReport(int status, const std::string& message);

}  // namespace servoprog::cli
