/*
 * Checks the simulated servo device model by handing it request reports built byte by byte, then
 * reading the status, error and payload bytes of its replies or its stored parameter block. Each
 * model is built from an option string through parseSimOptions, so the tests also pin down what
 * options such as model, fw, mode, name, date and flip do to the device. Replies keep the layout
 * the tests read: byte 1 is the status (1 accepted, 0 refused), byte 2 the error code, and the
 * payload starts at byte 5. Servo commands answer only in adapter mode 6, which is the default.
 */
#include <gtest/gtest.h>

#include "SimTestSupport.h"
#include "sim/DeviceModel.h"

namespace servoprog::sim {
namespace {

using namespace servoprog::sim::testing;

// Command bytes that go in byte 1 of each request; the tests below name them by role rather than
// by value.
constexpr std::uint8_t kIdentify = 0x8A, kReadParams = 0xCD, kWriteParams = 0xCB, kDefaults = 0x5A,
                       kReadAdapter = 0x91, kSetMode = 0x90;

// Fails the test when handle gives no reply, but still returns an all-zero report. The caller's
// byte checks then run and fail on their own instead of reading an empty optional.
link::Report ask(DeviceModel& m, const link::Report& request) {
    auto reply = m.handle(request);
    EXPECT_TRUE(reply.has_value());
    return reply.value_or(link::Report{});
}

DeviceModel modelWith(const std::string& options) { return DeviceModel(parseSimOptions(options)); }

// The identity payload is four bytes: the model code (850 gives 3, 855 gives 4, 760 gives 2, none
// gives 0), then the three firmware bytes. These default to 1, 6, 2 and are replaced by fw given
// as six hex digits, so 0A06FF gives 0x0A, 6, 0xFF.
TEST(DeviceModel, IdentityGivesModelCodeAndFirmware) {
    const struct {
        const char* options;
        std::vector<std::uint8_t> payload;
    } cases[] = {
        {"model=850", {3, 1, 6, 2}},
        {"model=855,fw=0A06FF", {4, 0x0A, 6, 0xFF}},
        {"model=760", {2, 1, 6, 2}},
        {"model=850,fw=010502", {3, 1, 5, 2}},
        {"model=none", {0, 1, 6, 2}},
    };
    for (const auto& c : cases) {
        auto m = modelWith(c.options);
        const auto reply = ask(m, blockRequest(kIdentify, 0, 4));
        EXPECT_EQ(reply[0], 4) << c.options;
        EXPECT_EQ(reply[1], 1) << c.options;
        EXPECT_EQ(reply[2], 0) << c.options;
        EXPECT_EQ(payloadOf(reply, 4), c.payload) << c.options;
    }
}

// With no servo, noservo decides the identity reply: status0 gives status 0 with no error byte,
// and error gives status 1 with a nonzero error byte.
TEST(DeviceModel, IdentityWithoutServoAsConfigured) {
    const struct {
        const char* options;
        std::uint8_t status;
        bool error;
    } cases[] = {{"model=none,noservo=status0", 0, false}, {"model=none,noservo=error", 1, true}};
    for (const auto& c : cases) {
        auto m = modelWith(c.options);
        const auto reply = ask(m, blockRequest(kIdentify, 0, 4));
        EXPECT_EQ(reply[1], c.status) << c.options;
        EXPECT_EQ(reply[2] != 0, c.error) << c.options;
    }
}

// Modes 0, 5 and 7, on either side of the required 6, refuse every servo command with status 0,
// the identify request included.
TEST(DeviceModel, ServoCommandsNeedModeSix) {
    for (std::uint8_t mode : {0, 5, 7}) {
        auto m = modelWith("mode=" + std::to_string(mode));
        for (auto request : {blockRequest(kIdentify, 0, 4), blockRequest(kReadParams, 0, 59),
                             blockWrite(kWriteParams, 0, {1, 2, 3}), blockRequest(kDefaults, 0, 1)}) {
            EXPECT_EQ(ask(m, request)[1], 0) << "mode " << int(mode) << " command " << int(request[1]);
        }
    }
    EXPECT_EQ(modelWith("mode=0").defaultsRestored(), 0u);
}

// The adapter state is 32 bytes, and its first byte is the current mode.
TEST(DeviceModel, AdapterStateReadAndModeSwitch) {
    auto m = modelWith("mode=0");
    auto state = ask(m, blockRequest(kReadAdapter, 0, 32));
    EXPECT_EQ(state[1], 1);
    EXPECT_EQ(state[5], 0);  // the mode comes first
    const auto before = payloadOf(state, 32);

    // The block form: address 0x0600 carries mode 6; the payload (the state as
    // read, mode 0 first) must not undo it.
    link::Report write = blockRequest(kSetMode, 0x0600, 32);
    // The state as read is copied into the payload, so byte 5 holds the old mode 0. The new mode
    // must come from byte 2, the high byte of address 0x0600, which is 6.
    for (std::size_t i = 0; i < 32; ++i) write[5 + i] = before[i];
    EXPECT_EQ(ask(m, write)[1], 1);
    EXPECT_EQ(m.adapterMode(), 6);
    auto after = payloadOf(ask(m, blockRequest(kReadAdapter, 0, 32)), 32);
    EXPECT_EQ(after[0], 6);
    // Only the mode byte may change; the other 31 state bytes must match the earlier read.
    EXPECT_TRUE(std::equal(before.begin() + 1, before.end(), after.begin() + 1));

    // The raw form of the firmware update: bytes 0..2 only; the rest is
    // whatever an earlier request left, here a stale block header.
    link::Report raw = blockRequest(kReadParams, 0x3B, 36);
    // The leftover header still has 0x3B at byte 3 and 36 at byte 4 from the read request. Only
    // byte 2, set to 0 here, picks the mode, so the model goes back to mode 0 despite those stale
    // bytes.
    raw[1] = kSetMode;
    raw[2] = 0;
    EXPECT_EQ(ask(m, raw)[1], 1);
    EXPECT_EQ(m.adapterMode(), 0);
}

TEST(DeviceModel, AdapterStateHonoursAddressAndLength) {
    auto m = modelWith("mode=6");
    const auto whole = payloadOf(ask(m, blockRequest(kReadAdapter, 0, 32)), 32);
    const auto part = payloadOf(ask(m, blockRequest(kReadAdapter, 10, 5)), 5);
    // A 5-byte read at address 10 returns state bytes 10 to 14 of the full read.
    EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin() + 10));
    // A 5-byte read at 30 would end at 35, past the 32-byte state, so it is refused rather than
    // cut short.
    EXPECT_EQ(ask(m, blockRequest(kReadAdapter, 30, 5))[1], 0);
}

// The block is read in two chunks, 59 bytes at 0 and 36 at 59, covering bytes 0 to 94. For every
// servo model both chunks must match the model's own stored block.
TEST(DeviceModel, ParameterBlockReadsInChunks) {
    for (const char* model : {"model=850", "model=855", "model=760"}) {
        auto m = modelWith(model);
        const auto first = payloadOf(ask(m, blockRequest(kReadParams, 0, 59)), 59);
        const auto second = payloadOf(ask(m, blockRequest(kReadParams, 59, 36)), 36);
        const auto& block = m.parameterBlock();
        EXPECT_TRUE(std::equal(first.begin(), first.end(), block.begin())) << model;
        EXPECT_TRUE(std::equal(second.begin(), second.end(), block.begin() + 59)) << model;
    }
}

// The factory block stores the date as day, month and year minus 2000 at bytes 48 to 50, so
// 2020-7-15 gives 15, 7, 20. The name starts at byte 64 with a zero byte after it; with no name
// option an 855 carries SRV855 there.
TEST(DeviceModel, FactoryBlockCarriesNameAndDate) {
    auto m = modelWith("model=850,name=AB*C,date=2020-7-15");
    const auto& b = m.parameterBlock();
    EXPECT_EQ(b[48], 15);
    EXPECT_EQ(b[49], 7);
    EXPECT_EQ(b[50], 20);
    EXPECT_EQ(std::string(b.begin() + 64, b.begin() + 68), "AB*C");
    EXPECT_EQ(b[68], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(modelWith("model=855").parameterBlock().data() + 64)), "SRV855");
}

TEST(DeviceModel, RejectsChunksOutsideTheBlock) {
    const struct {
        std::uint16_t address;
        std::uint8_t length;
    } bad[] = {{0, 0}, {0, 60}, {60, 36}, {94, 2}, {0x100, 1}};
    for (const auto& c : bad) {
        auto m = modelWith("");
        const auto before = m.parameterBlock();
        EXPECT_EQ(ask(m, blockRequest(kReadParams, c.address, c.length))[1], 0) << c.address << "+" << int(c.length);
        EXPECT_EQ(ask(m, blockRequest(kWriteParams, c.address, c.length))[1], 0) << c.address << "+" << int(c.length);
        // A refused write must leave the whole block untouched.
        EXPECT_EQ(m.parameterBlock(), before);
    }
}

TEST(DeviceModel, WritesLandAtTheirAddress) {
    auto m = modelWith("");
    auto expected = m.parameterBlock();
    // The write at 59 starts the second chunk. Reading 58 to 60 afterwards must return the
    // unchanged byte 58 followed by the two new bytes.
    EXPECT_EQ(ask(m, blockWrite(kWriteParams, 59, {0xDE, 0xAD}))[1], 1);
    expected[59] = 0xDE;
    expected[60] = 0xAD;
    EXPECT_EQ(m.parameterBlock(), expected);
    EXPECT_EQ(payloadOf(ask(m, blockRequest(kReadParams, 58, 3)), 3),
              (std::vector<std::uint8_t>{expected[58], 0xDE, 0xAD}));
}

TEST(DeviceModel, AlteringServoFlipsWhatItStores) {
    // flip=37:01 makes the servo store byte 37 with bit 0x01 changed, so 0x80 written there is
    // kept as 0x81. Bytes 36 and 38 keep what was written.
    auto m = modelWith("flip=37:01");
    EXPECT_EQ(ask(m, blockWrite(kWriteParams, 36, {0x11, 0x80, 0x22}))[1], 1);
    EXPECT_EQ(m.parameterBlock()[36], 0x11);
    EXPECT_EQ(m.parameterBlock()[37], 0x81);
    EXPECT_EQ(m.parameterBlock()[38], 0x22);
}

TEST(DeviceModel, DefaultsRestoreTheFactoryBlock) {
    auto m = modelWith("model=855");
    const auto factory = m.parameterBlock();
    // Zeroing the first 59 bytes makes the block differ from the factory block before the defaults
    // command, so the restore can be seen.
    ask(m, blockWrite(kWriteParams, 0, std::vector<std::uint8_t>(59, 0x00)));
    ASSERT_NE(m.parameterBlock(), factory);
    const auto reply = ask(m, blockRequest(kDefaults, 0, 1));
    EXPECT_EQ(reply[1], 1);
    EXPECT_EQ(reply[5], 0xAA);
    EXPECT_EQ(m.parameterBlock(), factory);
}

// Without a servo there is no parameter block, so both the read and the defaults command are
// refused.
TEST(DeviceModel, NoServoNoBlock) {
    auto m = modelWith("model=none");
    EXPECT_EQ(ask(m, blockRequest(kReadParams, 0, 59))[1], 0);
    EXPECT_EQ(ask(m, blockRequest(kDefaults, 0, 1))[1], 0);
}

// plugServo and unplugServo change the servo between requests on the same model. The first byte of
// the next identity payload follows at once: 4, then 3, then 0.
TEST(DeviceModel, ServoChangesBetweenExchanges) {
    auto m = modelWith("model=none");
    m.plugServo(ServoKind::M855);
    EXPECT_EQ(ask(m, blockRequest(kIdentify, 0, 4))[5], 4);
    m.plugServo(ServoKind::M850);
    EXPECT_EQ(ask(m, blockRequest(kIdentify, 0, 4))[5], 3);
    m.unplugServo();
    EXPECT_EQ(ask(m, blockRequest(kIdentify, 0, 4))[5], 0);
}

// A command byte the model does not know is answered with status 0, not left without a reply.
TEST(DeviceModel, UnknownCommandFails) {
    auto m = modelWith("");
    EXPECT_EQ(ask(m, blockRequest(0x42, 0, 4))[1], 0);
}

}  // namespace
}  // namespace servoprog::sim
