/*
 * Tests the simulated servo's bootloader by sending raw requests to a DeviceModel and reading its
 * reports, where the tests treat byte 1 as the success flag. A version request carrying the
 * build's boot payload enters boot mode, and a challenge then agrees a 22-byte XOR mask. Masked
 * record frames write flash and are answered with a checksum, and an end request carrying the
 * build's marker leaves boot mode. Each fixture test must call enterBoot and then agreeMask, in
 * that order, before its frames mean anything; without agreeMask the mask stays all zero.
 */
#include <gtest/gtest.h>

#include <string>

#include "SimTestSupport.h"
#include "servoprog/BuildSettings.h"
#include "sim/DeviceModel.h"

namespace servoprog::sim {
namespace {

using namespace servoprog::sim::testing;

// Command bytes of the four bootloader requests, sent through rawRequest.
constexpr std::uint8_t kVersion = 0x80, kChallenge = 0x81, kRecord = 0x82, kEnd = 0x83;

// Reads two hex digits per byte, so "0B00" gives {0x0B, 0x00}; because the loop needs i + 1 <
// size, a trailing odd digit is dropped.
std::vector<std::uint8_t> hexBytes(const std::string& hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

class BootloaderTest : public ::testing::Test {
protected:
    // The boot version and module given here come back in the version reply as
    // 'V','1','.','2',0x5A,0x3C; the fixed challenge reply makes the agreed mask predictable.
    BootloaderTest() : model(parseSimOptions("boot=V1.2,module=5A3C")) {
        model.bootloader().setChallengeReply(reply);
    }

    // An absent answer fails the test, but a default Report is still returned so that callers can
    // index it.
    link::Report send(std::uint8_t command, const std::vector<std::uint8_t>& payload) {
        auto r = model.handle(rawRequest(command, payload));
        EXPECT_TRUE(r.has_value());
        return r.value_or(link::Report{});
    }
    link::Report enterBoot() {
        const auto& p = build::kBootVersionPayload;
        return send(kVersion, {p.begin(), p.end()});
    }
    // Sends the challenge 0xA0..0xB5 and takes the mask as each challenge byte XOR the reply byte
    // at offset 5 + i, so mask[0] = 0xA0 ^ 0x11; the ASSERT only returns from this helper.
    void agreeMask() {
        std::vector<std::uint8_t> c(22);
        for (std::size_t i = 0; i < 22; ++i) c[i] = static_cast<std::uint8_t>(0xA0 + i);
        const auto r = send(kChallenge, c);
        ASSERT_EQ(r[1], 1);
        for (std::size_t i = 0; i < 22; ++i) mask[i] = static_cast<std::uint8_t>(c[i] ^ r[5 + i]);
    }
    // Masks a frame the way the tool does and sends it.
    link::Report sendFrame(std::vector<std::uint8_t> frame) {
        // Padding to 22 bytes comes before masking, so the 0x77 filler is masked like the rest.
        frame.resize(22, 0x77);
        for (std::size_t i = 0; i < 22; ++i) frame[i] ^= mask[i];
        return send(kRecord, frame);
    }
    link::Report end() {
        std::vector<std::uint8_t> p(build::kBootEndMarker.begin(), build::kBootEndMarker.end());
        // The marker is padded with 0x31 to the 22-byte frame length.
        p.resize(22, 0x31);
        return send(kEnd, p);
    }

    Frame reply{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB,
                0xCC, 0xDD, 0xEE, 0xFF, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    DeviceModel model;
    Frame mask{};
};

TEST_F(BootloaderTest, VersionRequestOpensBootMode) {
    const auto r = enterBoot();
    EXPECT_EQ(r[1], 1);
    EXPECT_EQ(r[2], 0);
    EXPECT_EQ(payloadOf(r, 6), (std::vector<std::uint8_t>{'V', '1', '.', '2', 0x5A, 0x3C}));
    EXPECT_TRUE(model.inBootMode());
}

TEST_F(BootloaderTest, WrongVersionPayloadIsRefused) {
    auto payload = std::vector<std::uint8_t>(build::kBootVersionPayload.begin(), build::kBootVersionPayload.end());
    payload[3] ^= 1;
    EXPECT_EQ(send(kVersion, payload)[1], 0);
    payload[3] ^= 1;
    payload.push_back(0);  // right bytes, wrong length
    EXPECT_EQ(send(kVersion, payload)[1], 0);
    EXPECT_FALSE(model.inBootMode());
}

TEST_F(BootloaderTest, NothingButVersionOutsideBootMode) {
    EXPECT_EQ(send(kChallenge, std::vector<std::uint8_t>(22, 1))[1], 0);
    EXPECT_EQ(send(kRecord, std::vector<std::uint8_t>(22, 1))[1], 0);
    EXPECT_EQ(end()[1], 0);
}

TEST_F(BootloaderTest, ChallengeAgreesTheMask) {
    enterBoot();
    agreeMask();
    for (std::size_t i = 0; i < 22; ++i) EXPECT_EQ(model.bootloader().mask()[i], mask[i]) << i;
    EXPECT_EQ(mask[0], 0xA0 ^ 0x11);
}

TEST_F(BootloaderTest, ServoCommandsFailInBootMode) {
    enterBoot();
    EXPECT_EQ(model.handle(blockRequest(0x8A, 0, 4))->at(1), 0);
    EXPECT_EQ(model.handle(blockRequest(0xCD, 0, 59))->at(1), 0);
}

TEST_F(BootloaderTest, EraseFrameIsAcknowledged) {
    enterBoot();
    agreeMask();
    // A frame starting 0x0A is an erase of the two bytes after it; the test expects 0x55 as its
    // reply byte.
    const auto r = sendFrame({0x0A, 0x12, 0x34});
    EXPECT_EQ(r[1], 1);
    EXPECT_EQ(r[5], 0x55);
    ASSERT_EQ(model.bootloader().erases().size(), 1u);
    EXPECT_EQ(model.bootloader().erases()[0], (std::array<std::uint8_t, 2>{0x12, 0x34}));
}

TEST_F(BootloaderTest, RecordFramesWriteFlashAndAckTheirChecksum) {
    enterBoot();
    agreeMask();
    // Intel HEX records with their checksums (last pair). The frame carries
    // ':' then LL, address, type and data; with LL <= 16 the checksum's place
    // holds filler, so the bootloader computes it.
    const struct {
        std::string line;
        std::uint16_t address;
    } records[] = {
        {"10010000214601360121470136007EFE09D2190140", 0x0100},
        {"0B0010006164647265737320676170A7", 0x0010},
        {"01020000FFFE", 0x0200},
    };
    for (const auto& rec : records) {
        auto bytes = hexBytes(rec.line);
        const std::uint8_t checksum = bytes.back();
        bytes.pop_back();
        // The frame is ':' followed by the record without its checksum: bytes[0] is LL,
        // bytes[1..2] the address, bytes[3] the type and bytes[4..] the data.
        std::vector<std::uint8_t> frame{0x3A};
        frame.insert(frame.end(), bytes.begin(), bytes.end());
        const auto r = sendFrame(frame);
        EXPECT_EQ(r[1], 1) << rec.line;
        EXPECT_EQ(r[5], checksum) << rec.line;
        for (std::size_t i = 0; i < bytes[0]; ++i)
            EXPECT_EQ(model.bootloader().flash().at(rec.address + i), bytes[4 + i]) << rec.line << " byte " << i;
    }
    EXPECT_EQ(model.bootloader().recordsWritten(), 3u);
    const auto r = end();
    EXPECT_EQ(r[1], 1);
    EXPECT_FALSE(model.inBootMode());
    EXPECT_TRUE(model.bootloader().checked());
    // The three records cover 0x0100..0x010F, 0x0010..0x001A and 0x0200 without overlap, so flash
    // holds 28 bytes.
    EXPECT_EQ(model.bootloader().flash().size(), 16u + 11u + 1u);
}

TEST_F(BootloaderTest, LongRecordLosesItsTailAndItsChecksum) {
    enterBoot();
    agreeMask();
    // LL = 20: only 17 data bytes fit in the frame.
    std::vector<std::uint8_t> frame{0x3A, 0x14, 0x00, 0x40, 0x00};
    // 1 + 4 + 17 bytes fill the 22-byte frame; the expected checksum covers LL, the address bytes
    // (type 0) and only the 17 data bytes that arrived.
    unsigned sum = 0x14 + 0x40;
    for (std::uint8_t i = 0; i < 17; ++i) {
        frame.push_back(i + 1);
        sum += i + 1u;
    }
    const auto r = sendFrame(frame);
    EXPECT_EQ(r[5], static_cast<std::uint8_t>(0x100 - (sum & 0xFF)));
    EXPECT_EQ(model.bootloader().flash().size(), 17u);
    EXPECT_EQ(model.bootloader().recordsTruncated(), 1u);
    end();
    EXPECT_FALSE(model.bootloader().checked());
}

TEST_F(BootloaderTest, GarbledFrameIsRefusedAndSpoilsTheSession) {
    enterBoot();
    agreeMask();
    // 0x42 is neither ':' (0x3A) nor the erase byte 0x0A.
    EXPECT_EQ(sendFrame({0x42, 1, 2, 3})[1], 0);
    EXPECT_EQ(model.bootloader().framesRejected(), 1u);
    end();
    EXPECT_FALSE(model.bootloader().checked());
}

TEST_F(BootloaderTest, EndNeedsTheMarker) {
    enterBoot();
    // An all-zero payload lacks the marker, so the bootloader stays in boot mode.
    EXPECT_EQ(send(kEnd, std::vector<std::uint8_t>(22, 0))[1], 0);
    EXPECT_TRUE(model.inBootMode());
    EXPECT_EQ(end()[1], 1);
    EXPECT_FALSE(model.inBootMode());
}

TEST_F(BootloaderTest, NewSessionStartsWithAnEmptyImage) {
    enterBoot();
    agreeMask();
    sendFrame({0x3A, 0x01, 0x00, 0x00, 0x00, 0x99});
    end();
    ASSERT_EQ(model.bootloader().flash().size(), 1u);
    // Entering boot mode again clears the image and the checked flag of the session before.
    enterBoot();
    EXPECT_TRUE(model.bootloader().flash().empty());
    EXPECT_FALSE(model.bootloader().checked());
}

TEST(Bootloader, NoServoNoBootloader) {
    // With model=none, even the correct version payload is refused.
    DeviceModel model(parseSimOptions("model=none"));
    const auto& p = build::kBootVersionPayload;
    EXPECT_EQ(model.handle(rawRequest(kVersion, {p.begin(), p.end()}))->at(1), 0);
}

TEST(Bootloader, RandomChallengeReplyDependsOnTheSeed) {
    // No fixed challenge reply is set here, so the reply comes from the seed option; the same seed
    // gives the same reply.
    auto challengeReply = [](const char* options) {
        DeviceModel model(parseSimOptions(options));
        const auto& p = build::kBootVersionPayload;
        model.handle(rawRequest(kVersion, {p.begin(), p.end()}));
        return payloadOf(*model.handle(rawRequest(kChallenge, std::vector<std::uint8_t>(22, 0))), 22);
    };
    EXPECT_EQ(challengeReply("seed=5"), challengeReply("seed=5"));
    EXPECT_NE(challengeReply("seed=5"), challengeReply("seed=6"));
}

}  // namespace
}  // namespace servoprog::sim
