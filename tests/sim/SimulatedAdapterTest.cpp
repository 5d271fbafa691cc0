/*
 * Checks SimulatedAdapter, which sits in front of a DeviceModel and turns each request into an
 * Outcome: a reply, a failed write, a failed read, silence or an unplug. Faults and reply
 * overrides are armed either for the k-th request, counted from 1 and used once, or for every
 * request with a given command. The unplug-after and silent-after options trigger after a count of
 * answered requests. Requests and replies that pass are logged with direction and time, and
 * reports with a foreign ID are counted apart.
 */
#include <gtest/gtest.h>

#include "SimTestSupport.h"
#include "sim/SimulatedAdapter.h"

namespace servoprog::sim {
namespace {

using namespace servoprog::sim::testing;
using Outcome = SimulatedAdapter::Outcome;

const link::Report kIdentify = blockRequest(0x8A, 0, 4);

// requests() holds what reached the model and replies() what came back. A fault at request 2
// leaves one reply in every case. Only an unplug outlasts its request, failing the write of the
// third.
TEST(SimulatedAdapter, FaultAtTheKthRequest) {
    const struct {
        FaultKind kind;
        Outcome outcome;
        bool reachesDevice;  // the request is in the log
        bool pluggedAfter;
    } cases[] = {
        {FaultKind::FailWrite, Outcome::WriteFailed, false, true},
        {FaultKind::FailRead, Outcome::ReadFailed, true, true},
        {FaultKind::Silence, Outcome::Silent, true, true},
        {FaultKind::Unplug, Outcome::Unplugged, true, false},
    };
    for (const auto& c : cases) {
        SimulatedAdapter a;
        a.faultAt(2, c.kind);
        EXPECT_EQ(a.exchange(kIdentify).outcome, Outcome::Replied);
        EXPECT_EQ(a.exchange(kIdentify).outcome, c.outcome);
        EXPECT_EQ(a.requests().size(), c.reachesDevice ? 2u : 1u);
        EXPECT_EQ(a.replies().size(), 1u);
        EXPECT_EQ(a.plugged(), c.pluggedAfter);
        EXPECT_EQ(a.exchange(kIdentify).outcome, c.pluggedAfter ? Outcome::Replied : Outcome::WriteFailed);
    }
}

TEST(SimulatedAdapter, StatusAndErrorOverrides) {
    SimulatedAdapter a;
    // Status 0 applies to the first reply only and error 3 to the second only. Status 2 applies to
    // every 0xCD request until clearFaults.
    a.replyStatusAt(1, 0);
    a.replyErrorAt(2, 3);
    a.replyStatusFor(0xCD, 2);
    EXPECT_EQ(a.exchange(kIdentify).reply[1], 0);
    const auto second = a.exchange(kIdentify).reply;
    EXPECT_EQ(second[1], 1);
    EXPECT_EQ(second[2], 3);
    // The error override was for request 2 only, so request 3 is back to error 0.
    EXPECT_EQ(a.exchange(kIdentify).reply[2], 0);
    EXPECT_EQ(a.exchange(blockRequest(0xCD, 0, 59)).reply[1], 2);
    EXPECT_EQ(a.exchange(blockRequest(0xCD, 0, 59)).reply[1], 2);
    a.replyErrorFor(0xCD, 9);
    // A per-command error can be added later for the same command.
    EXPECT_EQ(a.exchange(blockRequest(0xCD, 0, 59)).reply[2], 9);
    a.clearFaults();
    // clearFaults drops the per-command overrides, so the status is 1 again.
    EXPECT_EQ(a.exchange(blockRequest(0xCD, 0, 59)).reply[1], 1);
}

TEST(SimulatedAdapter, UnplugAfterAnswersThenGoesOnce) {
    // With unplug-after=2 the second request is still answered, and the adapter then unplugs,
    // raising the generation to 1. After plug() it stays plugged, so the option fires only once.
    SimulatedAdapter a(parseSimOptions("unplug-after=2"));
    EXPECT_EQ(a.exchange(kIdentify).outcome, Outcome::Replied);
    EXPECT_EQ(a.exchange(kIdentify).outcome, Outcome::Replied);
    EXPECT_FALSE(a.plugged());
    EXPECT_EQ(a.generation(), 1u);
    a.plug();
    EXPECT_EQ(a.exchange(kIdentify).outcome, Outcome::Replied);
    EXPECT_TRUE(a.plugged());
}

TEST(SimulatedAdapter, SilentAfterStaysSilent) {
    // silent-after=1 answers one request and leaves every later one unanswered.
    SimulatedAdapter a(parseSimOptions("silent-after=1"));
    EXPECT_EQ(a.exchange(kIdentify).outcome, Outcome::Replied);
    EXPECT_EQ(a.exchange(kIdentify).outcome, Outcome::Silent);
    EXPECT_EQ(a.exchange(kIdentify).outcome, Outcome::Silent);
}

// The adapter takes only output reports with its own report ID: another one
// never reaches the servo, is not answered and is no request of the adapter's
// count, so faults armed at request k still hit the k-th request it takes.
TEST(SimulatedAdapter, IgnoresRequestsWithAnotherReportId) {
    for (const std::uint8_t id : {0x00, 0x03, 0x05, 0xFF}) {
        SCOPED_TRACE(static_cast<int>(id));
        SimulatedAdapter a;
        a.faultAt(1, FaultKind::FailRead);
        auto foreign = blockRequest(0x5A, 0, 1);
        foreign[0] = id;
        EXPECT_EQ(a.exchange(foreign).outcome, Outcome::Silent);
        EXPECT_EQ(a.model().defaultsRestored(), 0u);
        EXPECT_TRUE(a.log().empty());
        EXPECT_EQ(a.exchangeCount(), 0u);
        EXPECT_EQ(a.foreignReports(), 1u);

        // The fault armed at 1 hits this first own-ID request: the read fails, yet the defaults
        // command reached the model, which counts one restore.
        EXPECT_EQ(a.exchange(blockRequest(0x5A, 0, 1)).outcome, Outcome::ReadFailed);
        EXPECT_EQ(a.model().defaultsRestored(), 1u);
        EXPECT_EQ(a.exchange(kIdentify).outcome, Outcome::Replied);
    }
}

// Unlike FailRead, a silenced request never reaches the model, so no defaults restore is counted.
TEST(SimulatedAdapter, SilencedRequestDoesNotReachTheServo) {
    SimulatedAdapter a;
    a.faultAt(1, FaultKind::Silence);
    a.exchange(blockRequest(0x5A, 0, 1));
    EXPECT_EQ(a.model().defaultsRestored(), 0u);
}

TEST(SimulatedAdapter, LogsBothDirectionsInOrder) {
    SimulatedAdapter a;
    a.exchange(kIdentify);
    a.exchange(blockRequest(0x91, 0, 32));
    const auto& log = a.log();
    // Each exchange logs the request and then the reply, so two exchanges give four entries. Byte
    // 5 of the first reply is the 850 model code, 3.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].direction, Direction::Out);
    EXPECT_EQ(log[0].bytes, kIdentify);
    EXPECT_EQ(log[1].direction, Direction::In);
    EXPECT_EQ(log[1].bytes[5], 3);
    EXPECT_EQ(log[2].bytes[1], 0x91);
    // Timestamps never go backwards along the log.
    for (std::size_t i = 1; i < log.size(); ++i) EXPECT_LE(log[i - 1].at, log[i].at);
    EXPECT_EQ(a.exchangeCount(), 2u);
}

TEST(SimulatedAdapter, UnpluggedAdapterFailsWrites) {
    SimulatedAdapter a;
    a.unplug();
    // An unplugged adapter fails the write before anything is logged.
    EXPECT_EQ(a.exchange(kIdentify).outcome, Outcome::WriteFailed);
    EXPECT_TRUE(a.log().empty());
}

}  // namespace
}  // namespace servoprog::sim
