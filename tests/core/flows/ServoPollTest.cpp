// The 300 ms presence poll: model recognition, page switch, plug-in and removal.
#include <gtest/gtest.h>

#include "Rig.h"
#include "core/link/Report.h"
#include "core/flows/ServoIdentity.h"

using namespace servoprog;
using namespace servoprog::testing;
using sim::ServoKind;

// A tick that finds the adapter held but not ready returns before any exchange and leaves pollBusy
// false. In FailedPollExchangeLeavesBusySetUntilATickGetsThrough, by contrast, the flag stays set.
TEST(ServoPoll, TickWithoutReadyAdapterSendsNothingAndClearsBusy) {
    sim::SimOptions o;
    o.adapterMode = 5;  // held but not ready
    Rig rig(o);
    // pump() delivers the simulated adapter's arrival to the controller, so the tick below has a
    // device to look at.
    rig.devices.pump();
    // forget() drops what the earlier steps recorded, so requests() and the log hold only what the
    // tick below does.
    rig.forget();
    rig.tick();
    EXPECT_TRUE(rig.adapter().requests().empty());
    EXPECT_FALSE(rig.poll().pollBusy);
}

// The default simulated servo answers as a Model850. This tick is the first to see it, so it
// announces the plug-in and reads the parameter block in two chunks.
TEST(ServoPoll, Model850PlugIn) {
    sim::SimOptions o;
    // The '*' in the stored name shows as a space: "AB*C" becomes "AB C", both in the Standard
    // name label and in poll().servoName.
    o.name = "AB*C";
    // The date is day, month and two-digit year. The label prints the year as 2000 + 20 and leaves
    // month and day unpadded, and July 2020 is early enough to enable Default.
    o.date = {15, 7, 20};
    Rig rig(o);
    rig.devices.pump();
    rig.forget();
    rig.tick();
    EXPECT_EQ(rig.view.log, std::vector<std::string>{"Servo plug-in!"});
    EXPECT_EQ(rig.poll().servoModel, params::ServoModel::Model850);
    EXPECT_EQ(rig.view.page, ParameterPage::Standard);
    EXPECT_EQ(rig.view.label(InfoLabel::StdFirm), "Firmware: V010602");
    EXPECT_EQ(rig.view.label(InfoLabel::StdName), "Servo Name: AB C");
    EXPECT_EQ(rig.view.label(InfoLabel::StdManuf), "Manufacture: 2020/7/15");
    EXPECT_EQ(rig.view.label(InfoLabel::CompactName), "Servo Name: ");  // the other page is left alone
    EXPECT_EQ(rig.poll().servoName, "AB C");
    EXPECT_TRUE(rig.view.defaultEnabled);
    // The identity request: its own zero-filled buffer, no pause before it.
    const auto identity = rig.adapter().requests().front();
    // The expected report starts zeroed, so every byte not set below must be 0 in the identity
    // request that was sent.
    link::Report expected{};
    expected[0] = 4;
    expected[1] = link::kCmdIdentify;
    expected[4] = 4;
    EXPECT_EQ(identity, expected);
    EXPECT_EQ(rig.clock.pauses, (std::vector<unsigned>{25, 25, 25}));  // message, then two chunks
    // The block went to the standard editor.
    EXPECT_EQ(rig.editor.position(params::TrackBar::Angle), rig.model().parameterBlock()[4]);
}

// A Model855 shows its data on the Compact page: the Standard labels stay empty and Default is
// switched off, whatever the date.
TEST(ServoPoll, Model855PlugInUsesTheCompactPage) {
    sim::SimOptions o;
    o.servo = ServoKind::M855;
    // Each firmware byte prints as two uppercase hex digits, so 0x0A, 0x06, 0xFF give "V0A06FF".
    o.firmware = {0x0A, 0x06, 0xFF};
    o.date = {1, 1, 25};  // a date that would enable Default on an 850
    Rig rig(o);
    // Default is set beforehand, so the check below proves the plug-in switches it off rather than
    // merely leaving it off.
    rig.view.defaultEnabled = true;
    rig.connect();
    EXPECT_EQ(rig.poll().servoModel, params::ServoModel::Model855);
    EXPECT_EQ(rig.view.page, ParameterPage::Compact);
    EXPECT_EQ(rig.view.label(InfoLabel::CompactFirm), "Firmware: V0A06FF");
    EXPECT_EQ(rig.view.label(InfoLabel::StdFirm), "Firmware: ");
    EXPECT_EQ(rig.view.label(InfoLabel::CompactManuf), "Manufacture: 2025/1/1");
    EXPECT_FALSE(rig.view.defaultEnabled);
    // The Compact editor's power bar takes byte 18 of the block, where the Standard page's angle
    // bar took byte 4.
    EXPECT_EQ(rig.editor.position(params::TrackBar::CompactPower), rig.model().parameterBlock()[18]);
}

// Each case spoils the reply of a tick that follows a good one, so the servo counts as removed.
// Only the first two reset the model to None and the page to Standard; the other two leave both as
// the Model850 reply set them.
TEST(ServoPoll, RepliesThatCountAsNoServo) {
    struct Case {
        const char* what;
        std::function<void(Rig&)> arrange;
        int modelAfter;  // -1: unchanged from the servo before
    };
    const Case cases[] = {
        {"version byte 5", [](Rig& r) { r.model().setFirmware({1, 5, 2}); }, 0},
        {"unknown model", [](Rig& r) { r.model().plugServo(ServoKind::M760); }, 0},
        {"status 2", [](Rig& r) { r.adapter().replyStatusFor(link::kCmdIdentify, 2); }, -1},
        {"error byte", [](Rig& r) { r.adapter().replyErrorFor(link::kCmdIdentify, 1); }, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh rig for each case keeps one case's faults and firmware changes from reaching the
        // next.
        Rig rig;
        rig.connect();
        ASSERT_TRUE(rig.poll().servoPresent);
        // A Model850 never uses Compact, so the page after the tick shows whether the bad reply
        // reset it.
        rig.view.page = ParameterPage::Compact;  // shows whether the page is set
        c.arrange(rig);
        rig.tick();
        EXPECT_FALSE(rig.poll().servoPresent);
        EXPECT_EQ(rig.view.log.back(), "Servo remove!");
        if (c.modelAfter == 0) {
            EXPECT_EQ(rig.poll().servoModel, params::ServoModel::None);
            EXPECT_EQ(rig.view.page, ParameterPage::Standard);
        } else {
            EXPECT_EQ(rig.poll().servoModel, params::ServoModel::Model850);
            EXPECT_EQ(rig.view.page, ParameterPage::Compact);
        }
    }
}

// Only changes are logged: repeated ticks with the servo still away, or still present, add no
// lines and no block reads.
TEST(ServoPoll, PlugInRemovalAndPlugInAgain) {
    Rig rig;
    rig.connect();
    rig.model().unplugServo();
    rig.tick();
    rig.tick();  // stays away: nothing more
    rig.model().plugServo(ServoKind::M850);
    rig.tick();
    rig.tick();  // stays: nothing more
    EXPECT_EQ(rig.view.log, (std::vector<std::string>{"Info:Servo Programmer 1.1", "Adapter plug-in!",
                                                       "Servo plug-in!", "Servo remove!", "Servo plug-in!"}));
    EXPECT_EQ(rig.countOf(link::kCmdReadParams), 4u);  // two chunks at each plug-in
}

// The servo stays present across both ticks, so a new model only changes the page and
// poll().servoModel. The block is not read again and nothing is logged.
TEST(ServoPoll, ModelChangeBetweenTicksSwitchesPageWithoutAnnouncement) {
    Rig rig;
    rig.connect();
    rig.forget();
    rig.model().plugServo(ServoKind::M855);
    rig.tick();
    EXPECT_EQ(rig.view.page, ParameterPage::Compact);
    EXPECT_EQ(rig.poll().servoModel, params::ServoModel::Model855);
    EXPECT_TRUE(rig.view.log.empty());
    EXPECT_EQ(rig.countOf(link::kCmdReadParams), 0u);
}

// The page is set again on every good reply, even when the model is the same, so pageSwitches
// grows by one per tick.
TEST(ServoPoll, PageIsSetOnEveryGoodReply) {
    Rig rig;
    rig.connect();
    const int before = rig.view.pageSwitches;
    rig.tick();
    rig.tick();
    EXPECT_EQ(rig.view.pageSwitches, before + 2);
}

// With status 0 on the block read, the plug-in is still announced and the firmware label is
// filled, but the name label keeps its old text.
TEST(ServoPoll, FailedBlockReadAtPlugInIsSilentAndNotRetried) {
    Rig rig;
    rig.devices.pump();
    rig.view.setInfoLabel(InfoLabel::StdName, "Servo Name: OLD");
    rig.adapter().replyStatusFor(link::kCmdReadParams, 0);
    rig.tick();
    EXPECT_EQ(rig.view.log.back(), "Servo plug-in!");
    EXPECT_EQ(rig.view.label(InfoLabel::StdFirm), "Firmware: V010602");
    EXPECT_EQ(rig.view.label(InfoLabel::StdName), "Servo Name: OLD");
    // Once the fault is cleared, the servo already counts as present, so the next tick does not
    // retry the block read.
    rig.adapter().clearFaults();
    rig.forget();
    rig.tick();
    EXPECT_EQ(rig.countOf(link::kCmdReadParams), 0u);
    EXPECT_TRUE(rig.view.log.empty());
}

TEST(ServoPoll, FailedPollExchangeLeavesBusySetUntilATickGetsThrough) {
    for (auto fault : {sim::FaultKind::FailWrite, sim::FaultKind::FailRead}) {
        Rig rig;
        rig.connect();
        // exchangeCount() + 1 aims the fault at the exchange the next tick makes.
        const auto next = rig.adapter().exchangeCount() + 1;
        rig.adapter().faultAt(next, fault);
        rig.tick();
        EXPECT_TRUE(rig.poll().pollBusy);
        EXPECT_TRUE(rig.poll().servoPresent);  // servo state as it was
        rig.view.log.clear();
        // While pollBusy stays set, these three commands together log exactly the two error lines
        // checked below.
        rig.controller.readSettings();
        rig.controller.writeSettings();
        rig.controller.restoreDefaults();
        EXPECT_EQ(rig.view.log, (std::vector<std::string>{"Error 01:Please check connect of module!",
                                                           "Error 05:Please check connect or module"}));
        // A tick without a fault gets through and clears pollBusy again.
        rig.tick();
        EXPECT_FALSE(rig.poll().pollBusy);
    }
}

// The name comes from block bytes 64 to 71 and stops at the first zero byte; each '*' becomes a
// space.
TEST(ServoIdentity, NamesDatesAndTheDefaultRule) {
    params::ParameterBlock block{};
    const std::uint8_t name1[8] = {0x41, 0x42, 0x2A, 0x43, 0, 0, 0, 0};
    std::copy(name1, name1 + 8, block.begin() + 64);
    EXPECT_EQ(flows::servoNameFromBlock(block), "AB C");
    const std::uint8_t name2[8] = {'S', 'E', 'R', 'V', 'O', '*', '8', '5'};
    std::copy(name2, name2 + 8, block.begin() + 64);
    EXPECT_EQ(flows::servoNameFromBlock(block), "SERVO 85");
    // A zero first byte gives an empty name, whatever follows it.
    block[64] = 0;
    EXPECT_EQ(flows::servoNameFromBlock(block), "");

    struct DateCase {
        std::uint8_t day, month, year;
        const char* text;
        bool defaultOk;
    };
    // Only month and year decide Default. Year 20 needs month 7 or later, any later year passes
    // and any earlier year fails, and the day is ignored. So 30/6/20 fails, while 1/1/21 and
    // 1/200/20 pass; year 255 prints as 2255.
    for (const auto& c : {DateCase{15, 7, 20, "2020/7/15", true}, DateCase{30, 6, 20, "2020/6/30", false},
                          DateCase{31, 12, 19, "2019/12/31", false}, DateCase{1, 1, 21, "2021/1/1", true},
                          DateCase{0, 0, 255, "2255/0/0", true}, DateCase{1, 200, 20, "2020/200/1", true}}) {
        block[48] = c.day;
        block[49] = c.month;
        block[50] = c.year;
        EXPECT_EQ(flows::manufactureDateFromBlock(block), c.text);
        EXPECT_EQ(params::madeFromJuly2020(block), c.defaultOk) << c.text;
    }
    EXPECT_EQ(flows::firmwareVersionText(0x01, 0x06, 0x02), "V010602");
    EXPECT_EQ(flows::firmwareVersionText(0x0A, 0x06, 0xFF), "V0A06FF");
}
