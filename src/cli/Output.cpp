/*
 * Formats records for stdout as text lines, CSV fields or JSON, and keeps one process-wide
 * JsonReport so that an error can still come out as JSON. printJsonText marks the report printed,
 * and rememberProblem stores the latest reason. finishJsonReport runs at the end and prints the
 * error object only when JSON errors are on, nothing was printed yet, and the status is non-zero.
 */
#include "cli/Output.h"

#include <charconv>
#include <cstdio>

#include "core/text/Printable.h"

namespace servoprog::cli {
namespace {

struct JsonReport {
    bool on = false;
    bool printed = false;  // the command's own JSON is out
    std::string problem;
};
JsonReport& report() {
    static JsonReport state;
    return state;
}

std::string dump(const Json& json, bool pretty) {
    // Indent 2 or compact. ensure_ascii escapes every non-ASCII character, and the replace handler
    // turns invalid UTF-8 into U+FFFD instead of throwing.
    return json.dump(pretty ? 2 : -1, ' ', true, Json::error_handler_t::replace);
}

// A number field as JSON: its text is ours ("850", "6", "60.392", or "null"
// for a number not known).
Json number(const std::string& text) {
    if (text == "null") return nullptr;
    // An integer is tried first so "850" stays 850, then a decimal such as "60.392". The end
    // checks reject partial parses, so "3.0 s" falls through and stays a string.
    long long integer = 0;
    if (auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), integer);
        ec == std::errc{} && end == text.data() + text.size())
        return integer;
    double decimal = 0;
    if (auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), decimal);
        ec == std::errc{} && end == text.data() + text.size())
        return decimal;
    return text;
}

}  // namespace

void printJson(const Json& json) { printJsonText(dump(json, false) + "\n"); }

std::string csvField(const std::string& text) {
    const std::string shown = text::printable(text);
    std::string quoted = "\"";
    // A leading formula character gets an apostrophe inside the quotes: -5 becomes "'-5".
    if (!shown.empty() && std::string_view("=+-@").find(shown.front()) != std::string_view::npos) quoted += '\'';
    for (char c : shown) {
        // Embedded quotes are doubled, as CSV requires.
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

Json recordJson(const Record& record) {
    Json object = Json::object();
    // A repeated field name overwrites the earlier value in the object.
    for (const auto& f : record) object[f.name] = f.number ? number(f.value) : Json(f.value);
    return object;
}

void printRecord(const Record& record, bool json) {
    if (!json) {
        for (const auto& f : record) {
            std::printf("%s: %s\n", f.name.c_str(), text::printable(f.display.empty() ? f.value : f.display).c_str());
        }
        return;
    }
    printJson(recordJson(record));
}

void printJsonText(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    report().printed = true;
}

void reportErrorsAsJson(bool on) { report().on = on; }

void rememberProblem(const std::string& message) { report().problem = message; }

void finishJsonReport(int status, const std::string& message) {
    JsonReport& r = report();
    if (!r.on || r.printed || status == 0) return;
    Json error = Json::object();
    // An explicit message wins over the remembered problem.
    error["error"] = message.empty() ? r.problem : message;
    error["exit"] = status;
    std::fputs((dump(error, false) + "\n").c_str(), stdout);
    std::fflush(stdout);
    r.printed = true;
}

}  // namespace servoprog::cli
