// Reading the lines of a firmware text, the firmware key and the line split.
#include <gtest/gtest.h>

#include "FirmwareTexts.h"
#include "core/firmware/FirmwareDecoder.h"
#include "core/firmware/FirmwareKey.h"
#include "core/firmware/FirmwareLines.h"
#include "servoprog/BuildSettings.h"

using namespace servoprog::firmware;
using servoprog::testing::dataRecord;
using servoprog::testing::hexRecord;
using Lines = std::vector<std::string>;

// Each case checks both predicates on its own, so one line can count as both kinds
// (":0100000055AA$"), and the end-of-file record ":00000001FF" and the type 04 record are not data
// records.
TEST(FirmwareLines, KindsAreTestedIndependently) {
    struct Case {
        const char* line;
        bool erase, record;
    };
    const Case cases[] = {
        {"@0102SRV850", false, false},   {"$0010", true, false},         {":10100000AB", false, true},
        {":00000001FF", false, false},   {":020000040000FA", false, false}, {"", false, false},
        {":0100000055AA$", true, true},  {"x12345600:", false, true},  {":1010000", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isEraseLine(c.line), c.erase) << c.line;
        EXPECT_EQ(isDataRecordLine(c.line), c.record) << c.line;
    }
}

TEST(FirmwareLines, IdentificationFields) {
    // Hex digits may be lower case: "0A5b" gives the bytes 0x0A and 0x5B.
    EXPECT_EQ(moduleIdOf("@0A5bABCD    tail"), (std::array<std::uint8_t, 2>{0x0A, 0x5B}));
    EXPECT_EQ(moduleNameOf("@0102ABCD    tail"), "ABCD");  // four letters and four spaces
    // The space inside the name is dropped as well as the trailing ones: "AB 1    " gives "AB1".
    EXPECT_EQ(moduleNameOf("@0102AB 1    "), "AB1");
    EXPECT_EQ(moduleNameOf("@0102S"), "S");
    // No characters after the two ID bytes give an empty name, not a failure.
    EXPECT_EQ(moduleNameOf("@0102"), "");
    EXPECT_FALSE(moduleIdOf("@01"));
    EXPECT_FALSE(moduleIdOf("@01x2"));
    // The mark is found at position 1 here, so it need not start the line.
    EXPECT_TRUE(hasIdentificationMark("x@"));
    EXPECT_FALSE(hasIdentificationMark("0102SRV850"));
}

TEST(FirmwareLines, EraseBytesAreCharactersTwoToFive) {
    // "12AB" after the '$' gives 0x12 and 0xAB; the rest of the line is not read.
    EXPECT_EQ(eraseBytesOf("$12AB anything"), (std::array<std::uint8_t, 2>{0x12, 0xAB}));
    EXPECT_FALSE(eraseBytesOf("$12A"));
}

TEST(FirmwareLines, ModuleNamesIgnoreCaseAndSpaces) {
    // withoutSpaces removes spaces; sameModuleName only ignores case.
    EXPECT_TRUE(sameModuleName(withoutSpaces("AB 12"), withoutSpaces("ab12")));
    EXPECT_FALSE(sameModuleName("AB12", "AB13"));
    EXPECT_FALSE(sameModuleName("AB1", "AB12"));
    EXPECT_TRUE(sameModuleName("", ""));
}

TEST(FirmwareLines, DataRecordIsReadUpToItsChecksum) {
    // The record has count 2, address 0x1234 and data DE AD; the "ZZ" after its checksum must not
    // be read.
    const auto parsed = parseDataRecord(dataRecord(0x1234, {0xDE, 0xAD}) + "ZZ");
    ASSERT_EQ(parsed.fault, RecordFault::None);
    EXPECT_EQ(parsed.record.byteCount(), 2);
    // Seven pairs: count, two address bytes, type, two data bytes and the checksum.
    EXPECT_EQ(parsed.record.pairCount(), 7u);
    EXPECT_EQ(parsed.record.pairs[1], 0x12);
    EXPECT_EQ(parsed.record.pairs[2], 0x34);
    EXPECT_EQ(parsed.record.pairs[5], 0xAD);
    EXPECT_TRUE(parsed.record.checksumMatches());

    EXPECT_EQ(parseDataRecord(":0200000012").fault, RecordFault::TooShort);
    EXPECT_EQ(parseDataRecord(":020000001x34AB").fault, RecordFault::NotHex);
    // The count alone is enough to refuse the line: this fault comes before TooShort, though the
    // line holds no data.
    EXPECT_EQ(parseDataRecord(":3B000000").fault, RecordFault::TooLongForBuffer);  // 59 data bytes
    // An odd character at the end is not half a pair.
    EXPECT_EQ(parseDataRecord(":0100000055A").fault, RecordFault::TooShort);
}

TEST(FirmwareKey, ExactlyThirtyTwoHexDigits) {
    // Mixed-case digits; byte i must hold the value i.
    const auto key = parseFirmwareKey("000102030405060708090a0B0c0D0e0F");
    ASSERT_TRUE(key);
    for (std::size_t i = 0; i < key->size(); ++i) EXPECT_EQ((*key)[i], i);
    // Empty, 2, 31 and 33 digits, a non-hex digit, and a leading space are each refused.
    for (const char* bad : {"", "00", "000102030405060708090a0B0c0D0e0", "000102030405060708090a0B0c0D0e0F0",
                            "000102030405060708090a0B0c0D0e0G", " 00102030405060708090a0B0c0D0e0F"}) {
        EXPECT_FALSE(parseFirmwareKey(bad)) << bad;
    }
    // Every byte of the default key is the build's key byte.
    for (auto b : defaultFirmwareKey()) EXPECT_EQ(b, servoprog::build::kFirmwareKeyByte);
}

TEST(FirmwareText, SplitsAtCrLfOrCrLf) {
    // Empty text gives no lines, and a final terminator adds no empty line.
    EXPECT_EQ(splitLines(""), Lines{});
    EXPECT_EQ(splitLines("a"), Lines{"a"});
    EXPECT_EQ(splitLines("a\r\nb\r\n"), (Lines{"a", "b"}));
    EXPECT_EQ(splitLines("a\nb\rc"), (Lines{"a", "b", "c"}));
    EXPECT_EQ(splitLines("a\n\nb"), (Lines{"a", "", "b"}));
    EXPECT_EQ(splitLines("a\r\rb"), (Lines{"a", "", "b"}));
    EXPECT_EQ(splitLines("a\n\r"), (Lines{"a", ""}));  // LF then CR: two terminators
    // A lone CR LF is one terminator, so it ends a single empty line.
    EXPECT_EQ(splitLines("\r\n"), Lines{""});
}
