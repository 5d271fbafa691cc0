// The 22-byte erase and record frames and the masking.
#include <gtest/gtest.h>

#include "FirmwareTexts.h"
#include "core/firmware/BootFrames.h"
#include "core/firmware/FirmwareLines.h"

using namespace servoprog::firmware;
using servoprog::testing::dataRecord;

namespace {

// Every draw gives the same value, so random bytes are easy to spot.
struct Constant final : RandomSource {
    explicit Constant(std::uint32_t v) : value(v) {}
    std::uint32_t next() override {
        ++draws;
        return value;
    }
    std::uint32_t value;
    int draws = 0;
};

DataRecord recordOf(std::size_t count) {
    std::vector<std::uint8_t> data(count);
    for (std::size_t i = 0; i < count; ++i) data[i] = static_cast<std::uint8_t>(0xA0 + i);
    const auto parsed = parseDataRecord(dataRecord(0x1234, data));
    EXPECT_EQ(parsed.fault, RecordFault::None);
    return parsed.record;
}

}  // namespace

struct LayoutCase {
    std::size_t dataBytes;
    std::size_t firstRandom;  // 22 = none
};

class RecordFrameLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RecordFrameLayout, PairsThenRandomFill) {
    const std::size_t ll = GetParam().dataBytes;
    const DataRecord record = recordOf(ll);
    Constant random(200 + 255);  // fill byte 200
    const RecordFrame built = buildRecordFrame(record, random);

    EXPECT_EQ(built.frame[0], 0x3A);
    EXPECT_EQ(built.frame[1], ll);
    EXPECT_EQ(built.frame[2], 0x12);
    EXPECT_EQ(built.frame[3], 0x34);
    EXPECT_EQ(built.frame[4], 0x00);
    for (std::size_t i = 5; i < GetParam().firstRandom; ++i) EXPECT_EQ(built.frame[i], 0xA0 + (i - 5)) << i;
    for (std::size_t i = GetParam().firstRandom; i < kFrameSize; ++i) EXPECT_EQ(built.frame[i], 200) << i;
    EXPECT_EQ(random.draws, static_cast<int>(kFrameSize - GetParam().firstRandom));
    // The acknowledgement expected is the line's checksum, pair LL + 4.
    EXPECT_EQ(built.expectedAck, record.checksum());
    EXPECT_EQ(built.expectedAck, record.pairs[ll + 4]);
}

// LL 8: bytes 1-12 from the line, 13-21 random. LL 16: only byte 21 random.
// LL 20: bytes 0-21 as they stand (17 data bytes), no fill.
INSTANTIATE_TEST_SUITE_P(BootFrames, RecordFrameLayout,
                         ::testing::Values(LayoutCase{8, 13}, LayoutCase{16, 21}, LayoutCase{17, 22},
                                           LayoutCase{20, 22}, LayoutCase{0, 5}));

TEST(BootFrames, RecordFrameOfAShortLineKeepsTheBufferFill) {
    // A record of 1 data byte whose line stops after the data: the checksum
    // position (byte 6) holds 0xFF, and is covered by the fill anyway.
    DataRecord record;
    record.pairs = {};
    record.pairs[0] = 1;
    Constant random(7);
    const auto built = buildRecordFrame(record, random);
    EXPECT_EQ(built.frame[6], 7);
}

TEST(BootFrames, EraseFrame) {
    Constant random(254);
    const Frame frame = buildEraseFrame({0x12, 0x34}, random);
    EXPECT_EQ(frame[0], 0x0A);
    EXPECT_EQ(frame[1], 0x12);
    EXPECT_EQ(frame[2], 0x34);
    for (std::size_t i = 3; i < kFrameSize; ++i) EXPECT_EQ(frame[i], 254) << i;
    EXPECT_EQ(random.draws, 19);
}

TEST(BootFrames, RandomBytesAreTakenModulo255) {
    Constant at255(255), at509(509);
    EXPECT_EQ(buildChallenge(at255), Frame{});
    Frame all254;
    all254.fill(254);
    EXPECT_EQ(buildChallenge(at509), all254);
    SeededRandom seeded(99);
    for (int n = 0; n < 200; ++n)
        for (auto b : buildChallenge(seeded)) ASSERT_NE(b, 255);
}

TEST(BootFrames, MaskingIsXorAndUndoesItself) {
    Frame frame, mask;
    for (std::size_t i = 0; i < kFrameSize; ++i) {
        frame[i] = static_cast<std::uint8_t>(i * 11);
        mask[i] = static_cast<std::uint8_t>(0xF0 ^ i);
    }
    const Frame out = masked(frame, mask);
    for (std::size_t i = 0; i < kFrameSize; ++i) EXPECT_EQ(out[i], frame[i] ^ mask[i]);
    EXPECT_EQ(masked(out, mask), frame);
}

TEST(BootFrames, SeededSourcesRepeat) {
    SeededRandom a(5), b(5);
    EXPECT_EQ(buildChallenge(a), buildChallenge(b));
}
