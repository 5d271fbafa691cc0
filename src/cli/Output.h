// Data on stdout: "name: value" lines, or one JSON object with --json.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace servoprog::cli {

struct Field {
    std::string name;
    std::string value;
    bool number = false;  // printed bare in JSON
    std::string display{};  // the text form when it differs from the value, e.g. with a unit
};
using Record = std::vector<Field>;

std::string jsonEscape(const std::string& text);
// One field of a CSV row, always quoted, its bytes made printable, and a
// leading = + - @ defused with an apostrophe so that a spreadsheet shows it
// as text instead of running it as a formula.
std::string csvField(const std::string& text);
void printRecord(const Record& record, bool json);

}  // namespace servoprog::cli
