#include "cli/Output.h"

#include <cstdio>

#include "core/text/Printable.h"

namespace servoprog::cli {

std::string jsonEscape(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    return out;
}

std::string csvField(const std::string& text) {
    const std::string shown = text::printable(text);
    std::string quoted = "\"";
    if (!shown.empty() && std::string_view("=+-@").find(shown.front()) != std::string_view::npos) quoted += '\'';
    for (char c : shown) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

void printRecord(const Record& record, bool json) {
    if (!json) {
        for (const auto& f : record) {
            std::printf("%s: %s\n", f.name.c_str(), text::printable(f.display.empty() ? f.value : f.display).c_str());
        }
        return;
    }
    std::printf("{");
    for (std::size_t i = 0; i < record.size(); ++i) {
        const auto& f = record[i];
        std::printf("%s\"%s\": ", i == 0 ? "" : ", ", jsonEscape(f.name).c_str());
        if (f.number) {
            std::printf("%s", f.value.c_str());
        } else {
            std::printf("\"%s\"", jsonEscape(text::printable(f.value)).c_str());
        }
    }
    std::printf("}\n");
}

}  // namespace servoprog::cli
