// The decrypted firmware text: its lines, the check that refuses a text
// before anything is written, and the 22-byte frames built from what passes.
//
// Held properties, checked against the line text itself rather than the
// parser's own reading of it:
//  - a text that passes holds no data record with more than 17 data bytes and
//    none whose checksum does not fit;
//  - every data record and erase line of a passing text has its frame work;
//  - a record frame carries the tag, LL, address, type and data as the line
//    writes them, expects the line's checksum as acknowledgement, and its
//    random fill never holds 255; an erase frame likewise;
//  - masking twice with the same mask gives the frame back.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "core/firmware/BootFrames.h"
#include "core/firmware/FirmwareCheck.h"
#include "core/firmware/FirmwareDecoder.h"
#include "core/firmware/FirmwareLines.h"

using namespace servoprog::firmware;

namespace {

// Random words taken from the input itself, so the fuzzer steers the fill.
class InputRandom final : public RandomSource {
public:
    InputRandom(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint32_t next() override {
        std::uint32_t word = 0;
        for (int i = 0; i < 4 && size_ > 0; ++i) word = word << 8 | data_[at_++ % size_];
        return word;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Pair k of an Intel HEX line (characters 2k+2 and 2k+3, counted from 1).
std::optional<std::uint8_t> pair(std::string_view line, std::size_t k) {
    const std::size_t at = 2 * k + 1;
    if (at + 1 >= line.size()) return std::nullopt;
    const int high = hexDigit(line[at]), low = hexDigit(line[at + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    return static_cast<std::uint8_t>(high * 16 + low);
}

void checkRecordFrame(std::string_view line, const DataRecord& record, RandomSource& random) {
    const auto count = pair(line, 0);
    FUZZ_CHECK(count && *count == record.byteCount(), "the record holds the line's byte count");
    const std::size_t ll = *count;
    const RecordFrame built = buildRecordFrame(record, random);
    const Frame& frame = built.frame;
    FUZZ_CHECK(frame[0] == kRecordFrameTag, "a record frame starts with its tag");
    // LL, address, type and data: LL + 4 pairs, as many as the frame holds.
    const std::size_t carried = std::min(ll + 4, kFrameSize - 1);
    for (std::size_t k = 0; k < carried; ++k)
        FUZZ_CHECK(pair(line, k) == frame[k + 1], "the frame carries the record's bytes in order");
    FUZZ_CHECK(pair(line, ll + 4) == built.expectedAck, "the acknowledgement expected is the line's checksum");
    if (ll <= kMaxFilledDataBytes)
        for (std::size_t i = ll + 5; i < kFrameSize; ++i) FUZZ_CHECK(frame[i] != 255, "no fill byte is 255");
}

void checkEraseFrame(std::string_view line, const std::array<std::uint8_t, 2>& erase, RandomSource& random) {
    FUZZ_CHECK(pair(line, 0) == erase[0] && pair(line, 1) == erase[1], "the erase bytes are the line's");
    const Frame frame = buildEraseFrame(erase, random);
    FUZZ_CHECK(frame[0] == kEraseFrameTag && frame[1] == erase[0] && frame[2] == erase[1],
               "an erase frame carries its tag and erase bytes");
    for (std::size_t i = 3; i < kFrameSize; ++i) FUZZ_CHECK(frame[i] != 255, "no fill byte is 255");
}

bool isDataRecord(std::string_view line) {
    return line.find(':') != std::string_view::npos && line.size() > 8 && line[7] == '0' && line[8] == '0';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = splitLines(text);
    InputRandom random(data, size);

    if (!lines.empty()) {
        // What the update reads from the identification line.
        (void)moduleIdOf(lines[0]);
        FUZZ_CHECK(moduleNameOf(lines[0]).size() <= 8, "a module name has at most 8 characters");
        (void)sameModuleName(moduleNameOf(lines[0]), lines.back());
    }

    const FirmwareCheck check = checkFirmwareText(lines);
    if (!check.ok()) {
        // A text cut short is refused at its end; any other fault names its line.
        FUZZ_CHECK(check.problem == LineProblem::EndRecordMissing ? check.line == lines.size()
                                                                  : check.line < lines.size(),
                   "a refused text names one of its lines, or its end when that is missing");
        FUZZ_CHECK(check.work.empty(), "a refused text has no frame work");
        return 0;
    }
    FUZZ_CHECK(check.work.size() == lines.size(), "a sound text has work for each line");
    for (std::size_t j = 0; j < lines.size(); ++j) {
        const std::string& line = lines[j];
        const LineWork& work = check.work[j];
        if (isDataRecord(line)) {
            const auto count = pair(line, 0);
            FUZZ_CHECK(count && *count <= kMaxFrameDataBytes, "a record over 17 data bytes is refused");
            unsigned sum = 0;
            for (std::size_t k = 0; k < std::size_t{*count} + 5; ++k) {
                const auto byte = pair(line, k);
                FUZZ_CHECK(byte.has_value(), "a record with a field that is not hex is refused");
                sum += *byte;
            }
            FUZZ_CHECK(sum % 256 == 0, "a record with a wrong checksum is refused");
            FUZZ_CHECK(work.record.has_value(), "every data record of a sound text is sent");
            checkRecordFrame(line, *work.record, random);
        } else {
            FUZZ_CHECK(!work.record, "only data records are sent as records");
        }
        const bool erase = line.find('$') != std::string::npos;
        FUZZ_CHECK(erase == work.erase.has_value(), "every erase line of a sound text is sent, and no other");
        if (erase) checkEraseFrame(line, *work.erase, random);
    }

    const Frame challenge = buildChallenge(random);
    for (std::uint8_t b : challenge) FUZZ_CHECK(b != 255, "no challenge byte is 255");
    Frame mask{};
    for (auto& m : mask) m = static_cast<std::uint8_t>(random.next());
    FUZZ_CHECK(masked(masked(challenge, mask), mask) == challenge, "masking twice gives the frame back");
    return 0;
}
