// Checks a whole firmware text before the first frame goes out, and notes
// what each line sends. A line the bootloader would refuse halfway through
// the transfer, or a text that lost its end, must be found here, or the servo
// is left with half a firmware.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/firmware/FirmwareLines.h"

namespace servoprog::firmware {

enum class LineProblem {
    None,
    EraseFieldsUnreadable,  // an erase line without two hex pairs in characters 2-5
    RecordNotHex,           // a data record field that is not hexadecimal
    RecordTooShort,         // a data record that ends before its checksum
    RecordTooLong,          // more data than one frame carries (the rest would be lost)
    ChecksumMismatch,       // the checksum does not fit the record's bytes
    EndRecordMissing,       // the text sends frames but does not end with its end-of-file record: it was cut short
    LineAfterEndRecord,     // a line that is not blank follows the end-of-file record
};

// What one line sends: an erase frame, a record frame, both (in that order) or nothing.
struct LineWork {
    std::optional<std::array<std::uint8_t, 2>> erase;
    std::optional<DataRecord> record;
};

struct FirmwareCheck {
    LineProblem problem = LineProblem::None;
    std::size_t line = 0;  // the first bad line, counted from 0 (the line count when the end is missing)
    std::vector<LineWork> work;  // one entry per line when the text is sound
    bool ok() const { return problem == LineProblem::None; }
};

FirmwareCheck checkFirmwareText(const std::vector<std::string>& lines);

}  // namespace servoprog::firmware
