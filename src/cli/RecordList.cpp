/*
 * Prints a list of records, either one text line each or a single JSON array built from recordJson
 * objects.
 */
#include "cli/RecordList.h"

#include <cstdio>

#include "core/text/Printable.h"

namespace servoprog::cli {
namespace {

std::string textLine(const Record& record) {
    std::string line;
    for (const auto& f : record) {
        // Two blanks go between fields and none before the first, so the fields 22 and on give "22
        // on".
        if (!line.empty()) line += "  ";
        line += text::printable(f.display.empty() ? f.value : f.display);
    }
    return line;
}

}  // namespace

void printRecords(const std::vector<Record>& records, bool json) {
    if (!json) {
        for (const auto& record : records) std::printf("%s\n", textLine(record).c_str());
        return;
    }
    Json list = Json::array();
    for (const auto& record : records) list.push_back(recordJson(record));
    printJson(list);
}

}  // namespace servoprog::cli
