// What the lines of a decrypted firmware text mean.
//
//   identification line  line 0: holds "@"; characters 2-3 and 4-5 are the two
//                        module identification bytes, 6 to 13 the module name
//   erase line           holds "$"; characters 2-3 and 4-5 are the erase bytes
//   data record          holds ":" and characters 8-9 are "00": an Intel HEX
//                        data record, ":LLAAAATT<data><checksum>"
//
// Character positions in comments are counted from 1, as in the file format;
// offsets in code from 0. Any other line (end-of-file and address records,
// blank lines) is not sent. A line may be both an erase line and a data record.
// A text that sends anything ends with its end-of-file record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace servoprog::firmware {

inline constexpr char kIdentificationMark = '@';
inline constexpr char kEraseMark = '$';
inline constexpr char kRecordMark = ':';

bool hasIdentificationMark(std::string_view line);
bool isEraseLine(std::string_view line);
bool isDataRecordLine(std::string_view line);

// The end-of-file record: ":" in position 1, byte count 00, record type 01
// and a checksum that fits (":00000001FF" as it is usually written). What
// follows the checksum is not read, as with data records.
bool isEndOfFileRecord(std::string_view line);
// Nothing, or nothing but spaces and tabs.
bool isBlankLine(std::string_view line);

// Identification line: the two module identification bytes (characters 2-5),
// or nullopt when they are missing or not hexadecimal.
std::optional<std::array<std::uint8_t, 2>> moduleIdOf(std::string_view line);
// Characters 6 to 13 (what the line has of them), every space removed.
std::string moduleNameOf(std::string_view line);

std::string withoutSpaces(std::string_view text);
// The servo and file names are ASCII; letter case does not count.
bool sameModuleName(std::string_view a, std::string_view b);

// Erase line: the two erase bytes (characters 2-5).
std::optional<std::array<std::uint8_t, 2>> eraseBytesOf(std::string_view line);

// A data record as the frame takes it: pair k of the line (characters 2k+2
// and 2k+3) for k up to the checksum, LL + 5 pairs in all.
// The frame buffer holds 64 bytes and pair k goes to byte k + 1, so at most
// 63 pairs, a byte count of at most 58, fit.
inline constexpr std::size_t kMaxRecordPairs = 63;
inline constexpr std::size_t kRecordFixedPairs = 5;  // LL, address high, address low, type, checksum
inline constexpr std::size_t kMaxBufferedDataBytes = kMaxRecordPairs - kRecordFixedPairs;  // 58

struct DataRecord {
    std::array<std::uint8_t, kMaxRecordPairs> pairs{};
    std::uint8_t byteCount() const { return pairs[0]; }
    std::size_t pairCount() const { return std::size_t{byteCount()} + kRecordFixedPairs; }
    std::uint8_t checksum() const { return pairs[pairCount() - 1]; }
    // Intel HEX: LL, address, type, data and checksum add up to 0 (mod 256).
    bool checksumMatches() const;
};

enum class RecordFault {
    None,
    NotHex,         // a field up to the checksum is not two hexadecimal digits
    TooShort,       // the line ends before the checksum
    TooLongForBuffer,  // more pairs than the 64-byte frame buffer holds
};

struct ParsedRecord {
    RecordFault fault = RecordFault::None;
    DataRecord record;
};
// Reads a record of any type this way; data records are the ones sent.
ParsedRecord parseDataRecord(std::string_view line);

}  // namespace servoprog::firmware
