/*
 * Opens the station's CSV log once, before any servo, and appends to it afterwards. The
 * constructor refuses anything that is neither missing nor a regular file. In an existing file it
 * checks that the last byte is a newline and that the first line is the expected header, then
 * reads the count of the last row so numbering can go on from it. A missing or empty file gets the
 * header appended. Each append builds a whole quoted row, then writes it with the file opened and
 * closed under a mutex, so rows from stations on several threads never interleave.
 */
#include "cli/StationLog.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "cli/CommandRegistry.h"
#include "cli/Output.h"
#include "core/files/ExistingFile.h"
#include "core/text/PathText.h"

namespace servoprog::cli {

const char* const StationLog::kHeader = "time,count,name,firmware,date,settings,result,file,adapter,run";

namespace {

// The fields of one CSV row: quoted ones with "" for a quote, or bare ones.
std::vector<std::string> csvFields(const std::string& row) {
    // Starts with one empty field, so a row without commas gives one field and an empty row gives
    // one empty field.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char c = row[i];
        // Inside quotes a doubled quote is one literal quote: "a""b" gives a"b.
        if (quoted && c == '"' && i + 1 < row.size() && row[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            // A single quote only switches quoting on or off and is not kept in the field.
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

bool parseCount(const std::string& text, unsigned& count) {
    // Only bare digits, at most nine of them, so the value stays below 10^9 and neither stoul nor
    // the cast to unsigned can overflow; signs, spaces and an empty field are rejected.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    count = static_cast<unsigned>(std::stoul(text));
    return true;
}

}  // namespace

StationLog::StationLog(std::string path, std::string settingsFile, std::string runId)
    : path_(std::move(path)), settingsFile_(std::move(settingsFile)), runId_(std::move(runId)) {
    const std::string cannot = "cannot append to " + path_ + ": ";
    // Looked at before anything opens it: a FIFO would make the station wait.
    const files::FileKind kind = files::kindOf(text::pathFromText(path_));
    if (kind != files::FileKind::Missing && kind != files::FileKind::Regular) {
        throw CliExit(kExitUsage, cannot + "it is " + std::string(files::kindInWords(kind)) + ", not a regular file");
    }
    std::string text;
    if (kind == files::FileKind::Regular) {
        std::ifstream in(path_, std::ios::binary);
        if (!in) throw CliExit(kExitUsage, cannot + "it cannot be read");
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    if (!text.empty()) {
        const std::string retry = "; give --log a new file";
        // Without a final newline, the next appended row would be joined onto the last one.
        if (text.back() != '\n') throw CliExit(kExitUsage, cannot + "its last row is cut short" + retry);
        std::string header = text.substr(0, text.find('\n'));
        if (!header.empty() && header.back() == '\r') header.pop_back();
        if (header != kHeader) {
            throw CliExit(kExitUsage, cannot + "its columns are not " + std::string(kHeader) + retry);
        }
        // Searches for the newline before the final one. For "hdr\nx,7\n" (8 bytes), rfind from
        // index 6 finds 3, so the last row is "x,7" and its count is 7.
        const std::size_t before = text.size() > 1 ? text.rfind('\n', text.size() - 2) : std::string::npos;
        const std::size_t start = before == std::string::npos ? 0 : before + 1;
        std::string last = text.substr(start, text.size() - 1 - start);
        if (!last.empty() && last.back() == '\r') last.pop_back();
        // When the last line is the header itself, the log has no rows and lastCount_ stays 0.
        if (last != header) {
            const std::vector<std::string> fields = csvFields(last);
            if (fields.size() < 2 || !parseCount(fields[1], lastCount_)) {
                throw CliExit(kExitUsage, cannot + "the count of its last row is not a number" + retry);
            }
        }
    }
    std::FILE* log = std::fopen(path_.c_str(), "ab");
    if (log == nullptr) throw CliExit(kExitUsage, cannot + "it cannot be opened for writing");
    // The header is written only when the file was missing or empty; a short-circuit skips fprintf
    // for an existing log.
    const bool headerWritten = !text.empty() || std::fprintf(log, "%s\n", kHeader) > 0;
    // fclose is checked as well, because buffered bytes can fail to be written only when they are
    // flushed.
    if (std::fclose(log) != 0 || !headerWritten) throw CliExit(kExitUsage, cannot + "it cannot be written");
}

void StationLog::append(const StationRow& row) const {
    // The row is built before the lock is taken, so the lock covers only the file access; the file
    // and run id are the same on every row.
    const std::string line = csvField(row.time) + "," + csvField(std::to_string(row.count)) + "," +
                             csvField(row.name) + "," + csvField(row.firmware) + "," + csvField(row.date) + "," +
                             csvField(row.settings) + "," + csvField(row.result) + "," + csvField(settingsFile_) +
                             "," + csvField(row.adapter) + "," + csvField(runId_) + "\n";
    const std::lock_guard<std::mutex> hold(appendLock_);
    // Opening and closing the file for each row flushes it out of this process before the next
    // servo.
    std::FILE* log = std::fopen(path_.c_str(), "ab");
    if (log == nullptr) throw CliExit(kExitFailed, "cannot append to " + path_);
    const bool written = std::fputs(line.c_str(), log) >= 0;
    if (std::fclose(log) != 0 || !written) throw CliExit(kExitFailed, "cannot append to " + path_);
}

std::string newRunId() {
    const std::time_t now = std::time(nullptr);
    char start[32];
    std::strftime(start, sizeof start, "%Y%m%dT%H%M%SZ", std::gmtime(&now));
    char suffix[12];
    // Masking to 24 bits gives at most six hex digits, and %06x pads with zeros, so the suffix is
    // always six characters.
    std::snprintf(suffix, sizeof suffix, "%06x", static_cast<unsigned>(std::random_device{}() & 0xFFFFFF));
    return std::string(start) + "-" + suffix;
}

}  // namespace servoprog::cli
