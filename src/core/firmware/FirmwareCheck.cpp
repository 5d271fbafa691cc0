#include "firmware/FirmwareCheck.h"

#include "firmware/BootFrames.h"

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

}  // namespace

FirmwareCheck checkFirmwareText(const std::vector<std::string>& lines) {
    FirmwareCheck check;
    check.work.resize(lines.size());
    for (std::size_t j = 0; j < lines.size(); ++j) {
        const LineProblem problem = checkLine(lines[j], check.work[j]);
        if (problem != LineProblem::None) {
            check.problem = problem;
            check.line = j;
            check.work.clear();
            return check;
        }
    }
    return check;
}

}  // namespace servoprog::firmware
