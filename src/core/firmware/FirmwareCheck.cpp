#include "core/firmware/FirmwareCheck.h"

#include <algorithm>

#include "core/firmware/BootFrames.h"

namespace servoprog::firmware {
namespace {

LineProblem recordProblem(RecordFault fault) {
    switch (fault) {
        case RecordFault::None: return LineProblem::None;
        case RecordFault::NotHex: return LineProblem::RecordNotHex;
        case RecordFault::TooShort: return LineProblem::RecordTooShort;
        case RecordFault::TooLongForBuffer: return LineProblem::RecordTooLong;
    }
    return LineProblem::RecordNotHex;
}

LineProblem checkLine(const std::string& line, LineWork& work) {
    if (isEraseLine(line)) {
        work.erase = eraseBytesOf(line);
        if (!work.erase) return LineProblem::EraseFieldsUnreadable;
    }
    if (isDataRecordLine(line)) {
        auto parsed = parseDataRecord(line);
        if (parsed.fault != RecordFault::None) return recordProblem(parsed.fault);
        // A frame holds 17 data bytes; the bootloader would get a record
        // without its tail and refuse it, or worse, take it.
        if (parsed.record.byteCount() > kMaxFrameDataBytes) return LineProblem::RecordTooLong;
        if (!parsed.record.checksumMatches()) return LineProblem::ChecksumMismatch;
        work.record = parsed.record;
    }
    return LineProblem::None;
}

bool sendsFrames(const std::vector<LineWork>& work) {
    return std::any_of(work.begin(), work.end(), [](const LineWork& w) { return w.erase || w.record; });
}

struct EndProblem {
    LineProblem problem = LineProblem::None;
    std::size_t line = 0;
};

// A text cut short after a whole line still reads as good lines; only its
// missing end tells. So the end-of-file record must be there, followed by
// nothing but blank lines. Line 0 is the identification line.
EndProblem checkEnd(const std::vector<std::string>& lines) {
    const auto end = std::find_if(lines.begin() + 1, lines.end(), [](const auto& l) { return isEndOfFileRecord(l); });
    if (end == lines.end()) return {LineProblem::EndRecordMissing, lines.size()};
    const auto after = std::find_if(end + 1, lines.end(), [](const auto& l) { return !isBlankLine(l); });
    if (after != lines.end()) return {LineProblem::LineAfterEndRecord, static_cast<std::size_t>(after - lines.begin())};
    return {};
}

FirmwareCheck failed(LineProblem problem, std::size_t line) {
    FirmwareCheck check;
    check.problem = problem;
    check.line = line;
    return check;
}

}  // namespace

FirmwareCheck checkFirmwareText(const std::vector<std::string>& lines) {
    FirmwareCheck check;
    check.work.resize(lines.size());
    for (std::size_t j = 0; j < lines.size(); ++j) {
        const LineProblem problem = checkLine(lines[j], check.work[j]);
        if (problem != LineProblem::None) return failed(problem, j);
    }
    // The identification line alone sends nothing and needs no end.
    if (!lines.empty() && sendsFrames(check.work)) {
        const EndProblem end = checkEnd(lines);
        if (end.problem != LineProblem::None) return failed(end.problem, end.line);
    }
    return check;
}

}  // namespace servoprog::firmware
