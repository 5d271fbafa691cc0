// The two hexadecimal conversions.
#include <gtest/gtest.h>

#include <cstring>

#include "CryptoTestSupport.h"
#include "core/crypto/TXAes.h"

namespace servoprog::crypto {
namespace {

using testing::Bytes;

// Each byte becomes two upper-case digits followed by a NUL, and the buffer itself is returned;
// text[12] has room for 5 bytes (10 digits) plus the NUL.
TEST(AesHex, HexToStrWritesUpperCaseDigitsAndANul) {
    TXAes aes;
    const Bytes bytes{0x0A, 0xBC, 0x00, 0xFF, 0x59};
    char text[12];
    // Filling with '#' means the string compares only if hexToText writes its own terminating NUL
    // rather than finding one.
    std::memset(text, '#', sizeof text);
    // A count of 2 converts only 0x0A and 0xBC, giving "0ABC"; the bytes after them are ignored.
    EXPECT_EQ(aes.hexToText(bytes.data(), text, 2), text);
    EXPECT_STREQ(text, "0ABC");
    EXPECT_STREQ(aes.hexToText(bytes.data(), text, 5), "0ABC00FF59");
    // A count of zero writes just the NUL, giving an empty string.
    EXPECT_STREQ(aes.hexToText(bytes.data(), text, 0), "");
}

struct StrToHexCase {
    const char* text;
    int count;
    bool ok;
    // A failing case expects the bytes unchanged, so the expected vector is all 0xEE.
    Bytes expected;  // what `bytes` holds afterwards (starts as 0xEE each)
};

class StrToHexCases : public ::testing::TestWithParam<StrToHexCase> {};

TEST_P(StrToHexCases, ConvertsOrLeavesTheBytesAlone) {
    const auto& c = GetParam();
    TXAes aes;
    // The 0xEE prefill makes any write by a failed conversion visible.
    Bytes bytes(static_cast<std::size_t>(c.count), 0xEE);
    // The length passed is the text's strlen, so the terminating NUL is never part of the input.
    EXPECT_EQ(aes.textToHex(c.text, static_cast<int>(std::strlen(c.text)), bytes.data(), c.count), c.ok);
    EXPECT_EQ(bytes, c.expected);
}

// Short texts are padded with leading zeros up to 2 * count digits ("ABC" for 2 bytes reads as
// "0ABC"); more digits than that, like 5 for 2 bytes, fail.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToHexCases,
    ::testing::Values(StrToHexCase{"ABC", 2, true, {0x0A, 0xBC}},       // padded on the left
                      StrToHexCase{"abc", 2, true, {0x0A, 0xBC}},       // lower case
                      StrToHexCase{"0aBc", 2, true, {0x0A, 0xBC}},      // mixed
                      StrToHexCase{"", 2, true, {0x00, 0x00}},          // all padding
                      StrToHexCase{"ffee0012", 4, true, {0xFF, 0xEE, 0x00, 0x12}},
                      StrToHexCase{"ABG", 2, false, {0xEE, 0xEE}},      // not a hex digit
                      StrToHexCase{"1 2", 2, false, {0xEE, 0xEE}},
                      StrToHexCase{"12345", 2, false, {0xEE, 0xEE}}));  // too long

TEST(AesHex, StrToHexStopsAtTheGivenLength) {
    TXAes aes;
    Bytes bytes(1, 0xEE);
    // The length 2 limits reading to "7f", so the non-hex "ZZ" after it is never looked at.
    EXPECT_TRUE(aes.textToHex("7fZZ", 2, bytes.data(), 1));
    EXPECT_EQ(bytes, Bytes{0x7F});
}

TEST(AesHex, RoundTrip) {
    TXAes aes;
    const Bytes bytes{0x00, 0x01, 0x7F, 0x80, 0xA5, 0xFF};
    // 6 bytes give 12 digits, plus the NUL.
    char text[13];
    aes.hexToText(bytes.data(), text, 6);
    Bytes back(6);
    ASSERT_TRUE(aes.textToHex(text, 12, back.data(), 6));
    EXPECT_EQ(back, bytes);
}

}  // namespace
}  // namespace servoprog::crypto
