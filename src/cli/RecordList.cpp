#include "cli/RecordList.h"

#include <cstdio>

#include "core/text/Printable.h"

namespace servoprog::cli {
namespace {

std::string textLine(const Record& record) {
    std::string line;
    for (const auto& f : record) {
        if (!line.empty()) line += "  ";
        line += text::printable(f.display.empty() ? f.value : f.display);
    }
    return line;
}

std::string jsonObject(const Record& record) {
    std::string object = "{";
    for (std::size_t i = 0; i < record.size(); ++i) {
        const auto& f = record[i];
        object += (i == 0 ? "\"" : ", \"") + jsonEscape(f.name) + "\": ";
        object += f.number ? f.value : "\"" + jsonEscape(text::printable(f.value)) + "\"";
    }
    return object + "}";
}

}  // namespace

void printRecords(const std::vector<Record>& records, bool json) {
    if (!json) {
        for (const auto& record : records) std::printf("%s\n", textLine(record).c_str());
        return;
    }
    if (records.empty()) {
        std::printf("[]\n");
        return;
    }
    for (std::size_t i = 0; i < records.size(); ++i)
        std::printf("%s%s%s\n", i == 0 ? "[" : " ", jsonObject(records[i]).c_str(), i + 1 == records.size() ? "]" : ",");
}

}  // namespace servoprog::cli
