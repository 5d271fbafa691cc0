// Arrival, check, announcement and unplug of the programming adapter.
#include <gtest/gtest.h>

#include "Rig.h"
#include "core/link/Report.h"

using namespace servoprog;
using namespace servoprog::testing;
using Lines = std::vector<std::string>;

namespace {
// The log after a successful check, in this order.
const Lines kAnnounced{"Info:Servo Programmer 1.1", "Adapter plug-in!"};

// Only the adapter mode differs from the default options.
sim::SimOptions inMode(std::uint8_t mode) {
    sim::SimOptions o;
    o.adapterMode = mode;
    return o;
}
}  // namespace

TEST(AdapterLifecycle, AdapterPresentAtStartIsAnnouncedOnFirstPump) {
    Rig rig;
    // Nothing happens until pump() delivers the arrival.
    EXPECT_TRUE(rig.view.log.empty());
    rig.devices.pump();
    EXPECT_EQ(rig.view.log, kAnnounced);
    EXPECT_TRUE(rig.view.connected);
    EXPECT_TRUE(rig.view.timerOn);
    EXPECT_TRUE(rig.link().adapterReady);
    EXPECT_TRUE(rig.link().adapterAnnounced);
    // Mode 6 already: one state read, no mode switch.
    EXPECT_EQ(rig.commands(), std::vector<std::uint8_t>{link::kCmdReadAdapter});
}

// Mode 0 needs a read, a set-mode request and a re-read that confirms the switch.
TEST(AdapterLifecycle, AdapterInUpdateModeIsSwitchedToServoMode) {
    Rig rig(inMode(0));
    rig.devices.pump();
    EXPECT_EQ(rig.commands(),
              (std::vector<std::uint8_t>{link::kCmdReadAdapter, link::kCmdSetAdapterMode, link::kCmdReadAdapter}));
    // The second request sent is the set-mode request.
    const auto setMode = rig.adapter().requests()[1];
    EXPECT_EQ(setMode[2], 0x06);  // address 0x0600: the new mode
    EXPECT_EQ(setMode[3], 0x00);
    EXPECT_EQ(setMode[4], 32);
    EXPECT_EQ(rig.model().adapterMode(), 6);
    // "Initial read parameter!" is cleared at once by the announcement.
    EXPECT_EQ(rig.view.log, kAnnounced);
    EXPECT_TRUE(rig.link().adapterReady);
}

// Mode 5 is neither 6 nor 0: after the first read the check gives up, logs nothing and starts no
// timer; the device stays attached but not ready.
TEST(AdapterLifecycle, AdapterInUnknownModeFailsSilently) {
    Rig rig(inMode(5));
    EXPECT_EQ(rig.controller.adapterArrived(rig.devices.infoOf(0)), flows::ArrivalOutcome::CheckFailed);
    EXPECT_EQ(rig.commands(), std::vector<std::uint8_t>{link::kCmdReadAdapter});
    EXPECT_TRUE(rig.view.log.empty());
    EXPECT_FALSE(rig.view.connected);
    EXPECT_FALSE(rig.view.timerOn);
    EXPECT_TRUE(rig.link().adapterAttached);
    EXPECT_FALSE(rig.link().adapterReady);
}

TEST(AdapterLifecycle, ModeSwitchThatDoesNotTakeFailsTheCheck) {
    Rig rig(inMode(0));
    // Requests are counted from 1, so request 3 is the re-read after the mode switch.
    rig.adapter().faultAt(3, sim::FaultKind::FailRead);  // the re-read of the state
    rig.devices.pump();
    EXPECT_TRUE(rig.view.log.empty());
    EXPECT_FALSE(rig.link().adapterReady);
}

// After a full connect, unplug and pump must log the removal, drop the device and clear the link
// and poll state.
TEST(AdapterLifecycle, UnplugAfterAnnouncementResetsEverything) {
    Rig rig(withServo(sim::ServoKind::M850));
    rig.connect();
    ASSERT_EQ(rig.view.label(InfoLabel::StdName).rfind("Servo Name: ", 0), 0u);
    ASSERT_NE(rig.view.label(InfoLabel::StdName), "Servo Name: ");
    rig.devices.unplugAdapter();
    rig.devices.pump();
    EXPECT_EQ(rig.view.log.back(), "Adapter remove!");
    EXPECT_FALSE(rig.view.connected);
    EXPECT_FALSE(rig.view.timerOn);
    EXPECT_EQ(rig.link().adapterDevice, nullptr);
    EXPECT_FALSE(rig.link().adapterAttached);
    EXPECT_FALSE(rig.link().adapterReady);
    EXPECT_FALSE(rig.poll().servoPresent);
    EXPECT_FALSE(rig.poll().servoWasPresent);
    EXPECT_EQ(rig.poll().servoModel, params::ServoModel::Model850);  // the last model is kept
    // Each servo label goes back to its bare prefix.
    for (auto [label, text] : {std::pair{InfoLabel::StdName, "Servo Name: "}, {InfoLabel::StdManuf, "Manufacture: "},
                               {InfoLabel::StdFirm, "Firmware: "}, {InfoLabel::CompactName, "Servo Name: "},
                               {InfoLabel::CompactManuf, "Manufacture: "}, {InfoLabel::CompactFirm, "Firmware: "}}) {
        EXPECT_EQ(rig.view.label(label), text);
    }
    // The device is given back to the bus.
    EXPECT_FALSE(rig.devices.isCheckedOut());
}

// An adapter that was never announced leaves without a log line, but its device is still dropped.
TEST(AdapterLifecycle, UnplugOfUnannouncedAdapterLogsNothing) {
    Rig rig(inMode(5));
    rig.devices.pump();
    rig.devices.unplugAdapter();
    rig.devices.pump();
    EXPECT_TRUE(rig.view.log.empty());
    EXPECT_EQ(rig.link().adapterDevice, nullptr);
}

// A matching adapter that cannot be checked out runs the same detach steps as an unplug, so
// exactly one more "Adapter remove!" is logged even though none was held.
TEST(AdapterLifecycle, ArrivalThatCannotBeCheckedOutRunsTheDetachSteps) {
    Rig rig;
    rig.devices.pump();
    rig.devices.unplugAdapter();
    rig.devices.pump();
    ASSERT_EQ(rig.view.log.back(), "Adapter remove!");
    const auto lines = rig.view.log.size();
    // A matching device is announced but is gone before it can be taken.
    EXPECT_EQ(rig.controller.adapterArrived({"ghost", link::kAdapterVendorId, link::kAdapterProductId, "x"}),
              flows::ArrivalOutcome::Unavailable);
    EXPECT_EQ(rig.view.log.size(), lines + 1);
    EXPECT_EQ(rig.view.log.back(), "Adapter remove!");
    EXPECT_FALSE(rig.view.timerOn);
    EXPECT_FALSE(rig.link().adapterAttached);
}

// A second adapter is left alone: it gets no request and is not checked out, while the held one is
// checked again.
TEST(AdapterLifecycle, SecondAdapterIsNotUsedAndTheFirstIsCheckedAgain) {
    Rig rig(withServo(sim::ServoKind::M850));
    rig.connect();
    ASSERT_TRUE(rig.poll().servoWasPresent);
    const auto* held = rig.link().adapterDevice;
    rig.view.log.push_back("something earlier");
    rig.devices.addAdapter({});
    rig.devices.pump();
    EXPECT_EQ(rig.link().adapterDevice, held);
    EXPECT_TRUE(rig.adapter(1).requests().empty());
    EXPECT_FALSE(rig.devices.isCheckedOut(1));
    // The announcement replaces the whole log, so the earlier line is gone.
    EXPECT_EQ(rig.view.log, kAnnounced);
    // The servo is announced afresh by the next poll.
    EXPECT_FALSE(rig.poll().servoWasPresent);
    rig.tick();
    EXPECT_EQ(rig.view.log.back(), "Servo plug-in!");
}

// A device with other IDs is reported as NotAdapter and changes nothing.
TEST(AdapterLifecycle, OtherDevicesChangeNothing) {
    Rig rig;
    rig.devices.pump();
    const auto before = rig.view.log;
    EXPECT_EQ(rig.controller.adapterArrived({"mouse", 0x046D, 0xC077, "Mouse"}), flows::ArrivalOutcome::NotAdapter);
    rig.controller.adapterUnplugged({"mouse", 0x046D, 0xC077, "Mouse"});
    // Same IDs as the adapter but not the device held.
    rig.controller.adapterUnplugged({"other", link::kAdapterVendorId, link::kAdapterProductId, "x"});
    EXPECT_EQ(rig.view.log, before);
    EXPECT_TRUE(rig.link().adapterReady);
    EXPECT_TRUE(rig.view.timerOn);
}

// After forget(), shutDown must release the held device without sending any request.
TEST(AdapterLifecycle, FormDestroyReleasesWithoutSending) {
    Rig rig;
    rig.devices.pump();
    rig.forget();
    rig.controller.shutDown();
    EXPECT_TRUE(rig.adapter().requests().empty());
    EXPECT_FALSE(rig.devices.isCheckedOut());
    EXPECT_EQ(rig.link().adapterDevice, nullptr);
    // shutDown with no device held must leave the device pointer null.
    Rig idle;  // nothing held: nothing to release
    idle.controller.shutDown();
    EXPECT_EQ(idle.link().adapterDevice, nullptr);
}
