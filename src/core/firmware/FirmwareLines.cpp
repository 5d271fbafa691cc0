/*
 * Reads the fields of decrypted firmware lines at fixed character offsets. The classifiers decide
 * what a line is, and parseDataRecord turns a record into the byte pairs a frame carries, stopping
 * at the checksum. Every hexadecimal field goes through hexPairAt, and a nullopt from it marks a
 * pair that could not be read.
 */
#include "core/firmware/FirmwareLines.h"

#include <algorithm>

#include "core/firmware/HexPairs.h"

namespace servoprog::firmware {
namespace {

constexpr std::size_t kFirstFieldOffset = 1;   // character 2
constexpr std::size_t kSecondFieldOffset = 3;  // character 4
constexpr std::size_t kModuleNameOffset = 5;   // characters 6 to 13
constexpr std::size_t kModuleNameLength = 8;
constexpr std::size_t kRecordTypeOffset = 7;   // characters 8-9
constexpr std::size_t kRecordTypePair = 3;     // the same field as pair 3 of a record
constexpr std::uint8_t kEndOfFileType = 0x01;

std::optional<std::array<std::uint8_t, 2>> twoFields(std::string_view line) {
    const auto first = hexPairAt(line, kFirstFieldOffset);
    const auto second = hexPairAt(line, kSecondFieldOffset);
    if (!first || !second) return std::nullopt;
    return std::array<std::uint8_t, 2>{*first, *second};
}

char foldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool hasIdentificationMark(std::string_view line) { return line.find(kIdentificationMark) != std::string_view::npos; }

bool isEraseLine(std::string_view line) { return line.find(kEraseMark) != std::string_view::npos; }

// The ':' may stand anywhere in the line, but characters 8-9 must be "00"; the size check keeps
// that index inside the line.
bool isDataRecordLine(std::string_view line) {
    return line.find(kRecordMark) != std::string_view::npos && line.size() > kRecordTypeOffset + 1 &&
           line[kRecordTypeOffset] == '0' && line[kRecordTypeOffset + 1] == '0';
}

bool isEndOfFileRecord(std::string_view line) {
    // Unlike a data record, the ':' must come first. For ":00000001FF" the count is 0 and the type
    // 01, and 0x01 + 0xFF = 0x100, whose low byte is 0.
    if (line.empty() || line.front() != kRecordMark) return false;
    const ParsedRecord parsed = parseDataRecord(line);
    return parsed.fault == RecordFault::None && parsed.record.byteCount() == 0 &&
           parsed.record.pairs[kRecordTypePair] == kEndOfFileType && parsed.record.checksumMatches();
}

bool isBlankLine(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

std::optional<std::array<std::uint8_t, 2>> moduleIdOf(std::string_view line) { return twoFields(line); }

std::optional<std::array<std::uint8_t, 2>> eraseBytesOf(std::string_view line) { return twoFields(line); }

std::string moduleNameOf(std::string_view line) {
    // A line of five characters or fewer has no name; substr clips a shorter tail.
    if (line.size() <= kModuleNameOffset) return {};
    return withoutSpaces(line.substr(kModuleNameOffset, kModuleNameLength));
}

std::string withoutSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ') out.push_back(c);
    return out;
}

bool sameModuleName(std::string_view a, std::string_view b) {
    // Lengths are compared first, so std::equal never reads past b; only a to z are folded.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return foldCase(x) == foldCase(y); });
}

bool DataRecord::checksumMatches() const {
    unsigned sum = 0;
    // There are at most 63 pairs of at most 255 each, so the unsigned sum cannot overflow.
    for (std::size_t k = 0; k < pairCount(); ++k) sum += pairs[k];
    return (sum & 0xFF) == 0;
}

ParsedRecord parseDataRecord(std::string_view line) {
    ParsedRecord parsed;
    const auto count = hexPairAt(line, kFirstFieldOffset);
    if (!count) {
        // A line of two characters or fewer cannot hold the whole count pair, so it is too short
        // rather than not hexadecimal.
        parsed.fault = line.size() <= kFirstFieldOffset + 1 ? RecordFault::TooShort : RecordFault::NotHex;
        return parsed;
    }
    parsed.record.pairs[0] = *count;
    const std::size_t pairs = parsed.record.pairCount();
    if (pairs > kMaxRecordPairs) {
        parsed.fault = RecordFault::TooLongForBuffer;
        return parsed;
    }
    // Pairs past the checksum never reach the bootloader: the frame's fill or
    // its end covers them. So the line is read up to the checksum only.
    for (std::size_t k = 1; k < pairs; ++k) {
        // Pair k starts at offset 2k + 1: pair 4, the first data byte, is characters 10-11.
        const std::size_t offset = 2 * k + 1;
        const auto byte = hexPairAt(line, offset);
        if (!byte) {
            // If the pair's second character lies past the end, the line is too short; otherwise
            // one of its characters is not hexadecimal.
            parsed.fault = offset + 1 >= line.size() ? RecordFault::TooShort : RecordFault::NotHex;
            return parsed;
        }
        parsed.record.pairs[k] = *byte;
    }
    return parsed;
}

}  // namespace servoprog::firmware
