// The four exchange operations against the simulated adapter.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "FakeClock.h"
#include "core/link/ReportExchange.h"
#include "sim/SimController.h"

namespace servoprog::link {
namespace {

using sim::FaultKind;

// The fixture checks the simulated adapter out by its IDs and sets adapterReady, so ReportExchange
// sees a connected adapter. The destructor hands the device back to the controller that lent it.
class ReportExchangeTest : public ::testing::Test {
protected:
    ReportExchangeTest() {
        state.adapterDevice = controller.checkOutById(kAdapterVendorId, kAdapterProductId);
        state.adapterReady = true;
    }
    ~ReportExchangeTest() override { controller.release(state.adapterDevice); }

    sim::SimulatedAdapter& adapter() { return controller.adapter(); }
    // This returns the reports the adapter has received since the last clearLog. Exchange
    // numbering for faults and replies keeps counting across clearLog.
    std::vector<Report> requests() { return adapter().requests(); }

    sim::SimController controller;
    LinkState state;
    servoprog::testing::FakeClock clock;
    // Members are built in declaration order, and exchange keeps state and clock, so it must be
    // declared after both.
    ReportExchange exchange{state, clock};
};

// A count of zero returns true at once, with no report and no pause, for a read and for a write.
TEST_F(ReportExchangeTest, CountZeroSendsNothingAndDoesNotPause) {
    std::uint8_t buffer[4] = {};
    EXPECT_TRUE(exchange.readBlock(kCmdReadParams, 0, buffer, 0));
    EXPECT_TRUE(exchange.writeBlock(kCmdWriteParams, 0, buffer, 0));
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(clock.pauses.empty());
}

// Each chunk goes out as one report: the value 4 in byte 0, the command in byte 1, the address in
// bytes 2 and 3, the length in byte 4, and write data from byte 5. For example, 60 bytes at
// address 10 are sent as 59 bytes at 10 and then 1 byte at 69.
TEST_F(ReportExchangeTest, ChunksOfAtMost59WithAPauseBeforeEach) {
    const struct {
        std::uint16_t address;
        std::uint16_t count;
        std::vector<std::pair<std::uint16_t, std::uint8_t>> chunks;  // address, length
    } cases[] = {
        {0, 59, {{0, 59}}},
        {0, 60, {{0, 59}, {59, 1}}},
        {10, 60, {{10, 59}, {69, 1}}},
        {0, 95, {{0, 59}, {59, 36}}},
    };
    for (const auto& c : cases) {
        for (bool write : {false, true}) {
            // The log and the pauses are cleared for each direction, so every run is counted
            // alone.
            adapter().clearLog();
            clock.pauses.clear();
            std::array<std::uint8_t, 95> buffer{};
            // The values 1 to 95 make each position distinct, so a chunk carrying bytes from the
            // wrong offset fails the comparison.
            for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<std::uint8_t>(i + 1);
            const bool ok = write ? exchange.writeBlock(kCmdWriteParams, c.address, buffer.data(), c.count)
                                  : exchange.readBlock(kCmdReadParams, c.address, buffer.data(), c.count);
            EXPECT_TRUE(ok) << c.address << "+" << c.count;
            const auto sent = requests();
            ASSERT_EQ(sent.size(), c.chunks.size()) << c.address << "+" << c.count;
            std::size_t offset = 0;
            for (std::size_t i = 0; i < sent.size(); ++i) {
                const auto [address, length] = c.chunks[i];
                EXPECT_EQ(sent[i][0], 4);
                EXPECT_EQ(sent[i][1], write ? kCmdWriteParams : kCmdReadParams);
                // The address is sent high byte first.
                EXPECT_EQ((sent[i][2] << 8) | sent[i][3], address);
                EXPECT_EQ(sent[i][4], length);
                if (write) {
                    // In a write, each chunk carries the buffer from the running offset. For
                    // example, the second chunk of 0+95 carries buffer[59] to buffer[94].
                    for (std::size_t j = 0; j < length; ++j) EXPECT_EQ(sent[i][5 + j], buffer[offset + j]);
                }
                offset += length;
            }
            // Each chunk gets exactly one pause of 25 and no extra pause is added.
            EXPECT_EQ(clock.pauses, std::vector<unsigned>(c.chunks.size(), 25u));
        }
    }
}

TEST_F(ReportExchangeTest, ReadsTheServosBlock) {
    std::array<std::uint8_t, 95> block{};
    // The 95 bytes arrive in two chunks, 59 and then 36, and are assembled into one block.
    ASSERT_TRUE(exchange.readBlock(kCmdReadParams, 0, block.data(), 95));
    EXPECT_EQ(block, adapter().model().parameterBlock());
}

TEST_F(ReportExchangeTest, WritesReachTheServo) {
    std::array<std::uint8_t, 95> block{};
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(0xFF - i);
    // The descending pattern, read back from the servo model, shows that both chunks reached it in
    // place.
    ASSERT_TRUE(exchange.writeBlock(kCmdWriteParams, 0, block.data(), 95));
    EXPECT_EQ(adapter().model().parameterBlock(), block);
}

TEST_F(ReportExchangeTest, StatusOneWithErrorFailsReadsButNotWrites) {
    std::array<std::uint8_t, 95> buffer{};
    // The error falls on exchange 1, which is the read's first chunk, so the read fails without
    // sending a second chunk.
    adapter().replyErrorAt(1, 3);
    EXPECT_FALSE(exchange.readBlock(kCmdReadParams, 0, buffer.data(), 95));
    EXPECT_EQ(requests().size(), 1u);

    adapter().clearLog();
    adapter().replyErrorAt(2, 3);  // the first chunk of the write
    // A write treats the same reply as no failure.
    EXPECT_TRUE(exchange.writeBlock(kCmdWriteParams, 0, buffer.data(), 95));
    EXPECT_EQ(requests().size(), 2u);  // it went on to the second chunk

    adapter().clearLog();
    const std::uint8_t data[22] = {};
    ASSERT_TRUE(exchange.sendReport(kCmdBootChallenge, data, 22));
    // The read used exchange 1 and the write used exchanges 2 and 3, so the challenge is exchange
    // 4. The error is armed after sending and before the reply is read, and receiveReport then
    // returns zero bytes.
    adapter().replyErrorAt(4, 3);
    std::uint8_t reply[22];
    EXPECT_EQ(exchange.receiveReport(reply, 22), 0);
}

TEST_F(ReportExchangeTest, StatusTwoWithoutErrorIsGood) {
    // A status of 2 with no error is accepted by every operation, and receiveReport returns the
    // full length asked for.
    adapter().replyStatusFor(kCmdReadParams, 2);
    adapter().replyStatusFor(kCmdWriteParams, 2);
    adapter().replyStatusFor(kCmdIdentify, 2);
    std::array<std::uint8_t, 95> buffer{};
    EXPECT_TRUE(exchange.readBlock(kCmdReadParams, 0, buffer.data(), 95));
    EXPECT_TRUE(exchange.writeBlock(kCmdWriteParams, 0, buffer.data(), 95));
    const std::uint8_t request[4] = {};
    ASSERT_TRUE(exchange.sendReport(kCmdIdentify, request, 4));
    std::uint8_t reply[4] = {};
    EXPECT_EQ(exchange.receiveReport(reply, 4), 4);
}

TEST_F(ReportExchangeTest, StatusZeroFailsEveryOperation) {
    adapter().replyStatusFor(kCmdReadParams, 0);
    adapter().replyStatusFor(kCmdWriteParams, 0);
    adapter().replyStatusFor(kCmdBootChallenge, 0);
    std::array<std::uint8_t, 95> buffer{};
    EXPECT_FALSE(exchange.readBlock(kCmdReadParams, 0, buffer.data(), 95));
    EXPECT_FALSE(exchange.writeBlock(kCmdWriteParams, 0, buffer.data(), 95));
    // One request each: a zero status stops a block at its first chunk.
    EXPECT_EQ(requests().size(), 2u);  // each stopped after its first chunk
    const std::uint8_t data[22] = {};
    ASSERT_TRUE(exchange.sendReport(kCmdBootChallenge, data, 22));
    std::uint8_t reply[22];
    EXPECT_EQ(exchange.receiveReport(reply, 22), 0);
}

// Five bytes go out as length 4, at index 2, followed by the last four bytes. A raw send makes no
// pause.
TEST_F(ReportExchangeTest, SendReportFiveBytesDropsTheFirst) {
    const std::uint8_t data[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
    ASSERT_TRUE(exchange.sendReport(kCmdBootVersion, data, 5));
    const auto sent = requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], 4);
    EXPECT_EQ(sent[0][1], kCmdBootVersion);
    EXPECT_EQ(sent[0][2], 4);
    EXPECT_EQ(std::vector<std::uint8_t>(sent[0].begin() + 3, sent[0].begin() + 7),
              (std::vector<std::uint8_t>{0x22, 0x33, 0x44, 0x55}));
    EXPECT_TRUE(clock.pauses.empty());
}

TEST_F(ReportExchangeTest, SendReport22BytesSendsThemAll) {
    std::uint8_t data[22];
    for (std::uint8_t i = 0; i < 22; ++i) data[i] = static_cast<std::uint8_t>(0xC0 + i);
    // At 22 bytes the length byte is 22 and the whole input is copied from index 3 to index 24.
    ASSERT_TRUE(exchange.sendReport(kCmdBootChallenge, data, 22));
    const auto sent = requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][2], 22);
    EXPECT_EQ(std::vector<std::uint8_t>(sent[0].begin() + 3, sent[0].begin() + 25), std::vector<std::uint8_t>(data, data + 22));
}

TEST_F(ReportExchangeTest, RawOperationsRefuseWhileNotReady) {
    // With the link not ready, sendReport writes nothing to the adapter.
    state.adapterReady = false;
    const std::uint8_t data[22] = {};
    EXPECT_FALSE(exchange.sendReport(kCmdBootChallenge, data, 22));
    EXPECT_TRUE(requests().empty());

    // A reply waiting in the device must stay there: nothing is read.
    state.adapterReady = true;
    // The link is made ready only for this send, so a reply is left waiting in the device.
    ASSERT_TRUE(exchange.sendReport(kCmdReadAdapter, data, 22));
    state.adapterReady = false;
    std::uint8_t reply[22] = {};
    EXPECT_EQ(exchange.receiveReport(reply, 22), 0);
    Report pending{};
    // Reading the device directly still finds that reply, which shows receiveReport returned 0
    // without taking it.
    EXPECT_TRUE(state.adapterDevice->readReport(pending));
}

TEST_F(ReportExchangeTest, FailedSecondChunkKeepsTheFirst) {
    // Exchange 2 is the second chunk, so its read fails after the first 59 bytes were already
    // copied.
    adapter().faultAt(2, FaultKind::FailRead);
    std::array<std::uint8_t, 95> buffer;
    buffer.fill(0xEE);
    EXPECT_FALSE(exchange.readBlock(kCmdReadParams, 0, buffer.data(), 95));
    const auto& block = adapter().model().parameterBlock();
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 59, block.begin()));
    // Bytes past the first chunk keep their 0xEE fill, because a failed chunk writes nothing into
    // the buffer.
    EXPECT_TRUE(std::all_of(buffer.begin() + 59, buffer.end(), [](std::uint8_t b) { return b == 0xEE; }));
}

TEST_F(ReportExchangeTest, FailuresOfTheHidLayerEndTheOperation) {
    const FaultKind kinds[] = {FaultKind::FailWrite, FaultKind::FailRead, FaultKind::Silence, FaultKind::Unplug};
    for (auto kind : kinds) {
        // Each fault kind gets a fresh controller and link, so an unplug or a silence does not
        // carry over to the next kind.
        sim::SimController local;
        LinkState s;
        s.adapterDevice = local.checkOutById(kAdapterVendorId, kAdapterProductId);
        ReportExchange ex(s, clock);
        local.adapter().faultAt(1, kind);
        std::array<std::uint8_t, 95> buffer{};
        EXPECT_FALSE(ex.readBlock(kCmdReadParams, 0, buffer.data(), 95));
        // At most one request is logged, so no second chunk follows whichever fault ended the
        // first.
        EXPECT_LE(local.adapter().requests().size(), 1u);  // no second chunk
        local.release(s.adapterDevice);
    }
}

}  // namespace
}  // namespace servoprog::link
