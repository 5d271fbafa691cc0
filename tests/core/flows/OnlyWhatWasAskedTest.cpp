// The promise behind every command: a servo is changed only in what the user
// asked for, and a command reports success only when the servo took it.
#include <gtest/gtest.h>

#include "Rig.h"
#include "core/link/Report.h"

using namespace servoprog;
using namespace servoprog::testing;
using flows::DefaultOutcome;
using flows::ReadOutcome;
using flows::WriteOutcome;
using Lines = std::vector<std::string>;

namespace {

// The adapter arrives and the first poll finds the servo, but the block read
// of its plug-in fails: the editor then holds its start values, not the servo's.
struct PlugInReadFailed : Rig {
    // Makes the adapter arrive and runs the first poll by hand instead of calling connect(), so
    // that a fault can be set between the two steps. The poll's plug-in block read then fails. The
    // fault is cleared afterwards, so each test meets a working adapter unless it sets a new fault
    // itself.
    explicit PlugInReadFailed(const sim::SimOptions& o = {}) : Rig(o) {
        devices.pump();
        // Status 0 on the block-read command must be in place before pollTick, because the plug-in
        // read happens inside that first tick.
        adapter().replyStatusFor(link::kCmdReadParams, 0);
        EXPECT_EQ(controller.pollTick(), flows::PollOutcome::PlugInReadFailed);
        adapter().clearFaults();
        // Empties the adapter's request log, the view log and the recorded pauses, so countOf,
        // commands() and the log show only what the test's own steps cause.
        forget();
    }
};

// Bytes at which two blocks differ.
std::vector<std::size_t> differences(const sim::ParameterBlock& a, const sim::ParameterBlock& b) {
    // Walks both blocks index by index and collects the indices in ascending order, so a result
    // can be compared with a literal list such as {4, 5}.
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) at.push_back(i);
    }
    return at;
}

}  // namespace

TEST(ServoSettings, AreReadBeforeAChangeWhenThePlugInReadFailed) {
    PlugInReadFailed rig;
    // The failed plug-in read leaves the settings marked as not shown; this is what makes
    // loadServoSettings below send a real read.
    EXPECT_FALSE(rig.poll().servoSettingsShown);
    // Taken from the simulated servo's own block rather than the controller's, so the final
    // comparison checks what the servo really stores.
    const auto before = rig.model().parameterBlock();

    EXPECT_EQ(rig.controller.loadServoSettings(), ReadOutcome::Ok);
    EXPECT_EQ(rig.view.log, Lines{"Success read parameter!"});
    // The angle control writes two bytes, 4 and 5; the expected difference list depends on that.
    rig.editor.setPosition(params::TrackBar::Angle, 50);
    EXPECT_EQ(rig.controller.writeSettings(), WriteOutcome::Ok);
    // Only the angle (its two bytes) changed; every other setting is the servo's own.
    EXPECT_EQ(differences(before, rig.model().parameterBlock()), (std::vector<std::size_t>{4, 5}));
}

TEST(ServoSettings, AReadThatFailsAgainStopsWithItsLine) {
    PlugInReadFailed rig;
    // The same block read is made to fail again, this time with an error reply instead of status
    // 0.
    rig.adapter().replyErrorFor(link::kCmdReadParams, 3);
    EXPECT_EQ(rig.controller.loadServoSettings(), ReadOutcome::Failed);
    EXPECT_EQ(rig.view.log, Lines{"Error 03:Can't read parameter!"});
    // A failed read must stop the command before anything is written to the servo.
    EXPECT_EQ(rig.countOf(link::kCmdWriteParams), 0u);
}

TEST(ServoSettings, AreNotReadAgainWhileTheEditorHoldsThem) {
    Rig rig;
    rig.connect();
    // Clears the log of the successful plug-in read that connect() made, so any command sent by
    // the load would show up below.
    rig.forget();
    EXPECT_EQ(rig.controller.loadServoSettings(), ReadOutcome::Ok);
    // The settings from the plug-in read still count as held, so the load sends nothing and logs
    // nothing.
    EXPECT_TRUE(rig.commands().empty());
    EXPECT_TRUE(rig.view.log.empty());

    rig.model().unplugServo();
    // Removing the servo clears the shown flag. The next load would therefore no longer skip its
    // read.
    EXPECT_EQ(rig.controller.pollTick(), flows::PollOutcome::ServoRemoved);
    EXPECT_FALSE(rig.poll().servoSettingsShown);
}

TEST(DefaultCommand, IsRefusedWhereTheServoDoesNotKnowIt) {
    struct Case {
        const char* what;
        sim::SimOptions options;
        bool failPlugInRead;
    };
    // date is given as {day, month, two-digit year}: {30, 6, 20} is shown as 2020/6/30 in the
    // ReadCommand tests.
    sim::SimOptions compact;
    compact.servo = sim::ServoKind::M855;
    sim::SimOptions june2020;
    june2020.date = {30, 6, 20};
    const Case cases[] = {
        {"855", compact, false},
        {"850 made in June 2020", june2020, false},
        {"850 whose date could not be read", sim::SimOptions{}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(c.options);
        // Set to true before the first tick, so the check below proves that the tick itself
        // switched Default off.
        rig.view.defaultEnabled = true;
        rig.devices.pump();
        // A plug-in block read that answers status 0 leaves the servo's date unread.
        if (c.failPlugInRead) rig.adapter().replyStatusFor(link::kCmdReadParams, 0);
        rig.tick();
        // The adapter log is cleared here, so countOf sees only what restoreDefaults sends.
        rig.forget();
        EXPECT_FALSE(rig.view.defaultEnabled);
        EXPECT_EQ(rig.controller.restoreDefaults(), DefaultOutcome::NotAvailable);
        EXPECT_EQ(rig.countOf(link::kCmdDefaults), 0u);
        EXPECT_EQ(rig.model().defaultsRestored(), 0u);
    }
}

TEST(DefaultCommand, IsAvailableAgainOnceAReadFindsADateThatAllowsIt) {
    PlugInReadFailed rig;
    EXPECT_EQ(rig.controller.restoreDefaults(), DefaultOutcome::NotAvailable);
    // With the default simulated options, a successful read finds a date that allows Default and
    // enables the command.
    EXPECT_EQ(rig.controller.readSettings(), ReadOutcome::Ok);
    EXPECT_TRUE(rig.view.defaultEnabled);
    EXPECT_EQ(rig.controller.restoreDefaults(), DefaultOutcome::Ok);
    EXPECT_EQ(rig.model().defaultsRestored(), 1u);
}

TEST(WriteVerification, CatchesAStoredByteThatDiffersAtEitherEnd) {
    // Indices 0 and 94 are the first and last bytes of the 95-byte block.
    for (std::size_t at : {std::size_t{0}, std::size_t{94}}) {
        SCOPED_TRACE(at);
        Rig rig;
        rig.connect();
        // The servo stores byte `at` with its low bit flipped. For example, 0x10 written at index
        // 0 is stored as 0x11; every other byte is stored as written.
        rig.model().setStoreFilter([at](std::size_t i, std::uint8_t v) { return i == at ? std::uint8_t(v ^ 1) : v; });
        // The write itself reports Ok; only the read-back done by verifyWrite can see the changed
        // byte.
        ASSERT_EQ(rig.controller.writeSettings(), WriteOutcome::Ok);
        const auto v = rig.controller.verifyWrite();
        EXPECT_TRUE(v.readBack);
        EXPECT_FALSE(v.ok());
        EXPECT_EQ(v.firstDifference, static_cast<int>(at));
        EXPECT_EQ(v.stored, v.written ^ 1);
    }
}

TEST(PollOutcome, SaysWhatTheTickFound) {
    Rig rig;
    EXPECT_EQ(rig.controller.pollTick(), flows::PollOutcome::AdapterNotReady);
    // adapterArrived is called directly with the description of adapter 0, in place of
    // devices.pump(), so its outcome can be checked.
    EXPECT_EQ(rig.controller.adapterArrived(rig.devices.infoOf(0)), flows::ArrivalOutcome::Ready);
    EXPECT_EQ(rig.controller.pollTick(), flows::PollOutcome::ServoPluggedIn);
    EXPECT_EQ(rig.controller.pollTick(), flows::PollOutcome::ServoPresent);
    // exchangeCount() + 1 is the next exchange, the one the following tick makes, so that tick
    // gets no answer.
    rig.adapter().faultAt(rig.adapter().exchangeCount() + 1, sim::FaultKind::FailRead);
    EXPECT_EQ(rig.controller.pollTick(), flows::PollOutcome::NoAnswer);
    rig.model().unplugServo();
    EXPECT_EQ(rig.controller.pollTick(), flows::PollOutcome::ServoRemoved);
    // Only the first tick that misses the servo reports ServoRemoved; later ticks report NoServo.
    EXPECT_EQ(rig.controller.pollTick(), flows::PollOutcome::NoServo);
}
