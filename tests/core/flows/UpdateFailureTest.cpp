// Every way the UPF command can end early: the status lines, whether boot
// mode was left, the poll timer and the poll state.
#include <gtest/gtest.h>

#include "FirmwareRig.h"
#include "core/flows/UpdateMessages.h"

using namespace servoprog;
using namespace servoprog::testing;
using Lines = std::vector<std::string>;
namespace msg = servoprog::flows::msg;

namespace {

// Five lines: identification, one erase line, two data records and the end record. Module bytes
// 0x01 0x02 and name SRV850 are the ones the default simulated servo accepts in the success tests.
Lines goodText() {
    return {idLine(0x01, 0x02, "SRV850"), eraseLine(0x00, 0x10), dataRecord(0x1000, sampleData(0x1000)),
            dataRecord(0x1010, sampleData(0x1010)), endOfFileRecord()};
}

// After a failure that leaves boot mode, the last request is the end request
// and the bootloader is out of boot mode.
void expectLeftBootMode(FirmwareRig& rig) {
    // This holds for failures before any frame was sent as well as after.
    EXPECT_EQ(rig.commands().back(), link::kCmdBootEnd);
    EXPECT_FALSE(rig.model().inBootMode());
}

// Failures after the file dialog leave the poll's servo state as it was; in the success test the
// update clears it.
void expectPollStateKept(FirmwareRig& rig) {
    EXPECT_TRUE(rig.poll().servoPresent);
    EXPECT_TRUE(rig.poll().servoWasPresent);
    EXPECT_EQ(rig.poll().servoModel, params::ServoModel::Model850);
}

}  // namespace

// Without a ready adapter the update stops at once: one not-ready line, the timer stopped, no
// exchange and no file dialog.
TEST(UpdateFailure, NoAdapterSendsNothingAndLeavesTheTimerStopped) {
    FirmwareRig rig;  // the adapter has not arrived
    rig.view.timerOn = true;
    rig.offer(goodText());
    rig.update();
    EXPECT_EQ(rig.view.log, Lines{msg::kNotReady});
    EXPECT_FALSE(rig.view.timerOn);
    EXPECT_EQ(rig.adapter().exchangeCount(), 0u);
    EXPECT_TRUE(rig.view.openFilters.empty());
}

TEST(UpdateFailure, APollLeftBusyRefusesTheUpdate) {
    FirmwareRig rig;
    rig.connect();
    // exchangeCount() + 1 fails the read of the next poll exchange, which leaves pollBusy set.
    rig.adapter().faultAt(rig.adapter().exchangeCount() + 1, sim::FaultKind::FailRead);
    rig.controller.pollTick();
    ASSERT_TRUE(rig.poll().pollBusy);
    rig.forget();
    // A busy poll counts as not ready: the same refusal as with no adapter, and no request goes
    // out.
    rig.update();
    EXPECT_EQ(rig.view.log, Lines{msg::kNotReady});
    EXPECT_FALSE(rig.view.timerOn);
    EXPECT_TRUE(rig.adapter().requests().empty());
}

TEST(UpdateFailure, MissingVersionReply) {
    FirmwareRig rig;
    rig.connect();
    // Status 0 on the version reply fails the update. The end request still follows, and the timer
    // runs again.
    rig.adapter().replyStatusFor(link::kCmdBootVersion, 0);
    rig.update();
    EXPECT_EQ(rig.view.log, Lines{msg::kBootVersionError});
    EXPECT_TRUE(rig.view.timerOn);
    EXPECT_EQ(rig.commands(), (std::vector<std::uint8_t>{link::kCmdBootVersion, link::kCmdBootEnd}));
    EXPECT_TRUE(rig.view.openFilters.empty());
}

TEST(UpdateFailure, VersionReplyNotBeginningWithV) {
    sim::SimOptions o;
    // A lowercase 'v' is rejected; only a reply starting with capital V passes.
    o.bootVersion = "v1.0";
    FirmwareRig rig(o);
    rig.connect();
    rig.update();
    EXPECT_EQ(rig.view.log, Lines{msg::kBootVersionError});
    EXPECT_TRUE(rig.view.timerOn);
    expectLeftBootMode(rig);
}

struct VersionCase {
    const char* version;
    bool tooOld;
};

class BootVersion : public ::testing::TestWithParam<VersionCase> {};

// A version is too old when the character after V is '0' and the fourth is '2', whatever stands
// between. So "V0.2" and "V0x2" fail, while "V0.3", "V1.2" and "V1.0" pass.
TEST_P(BootVersion, ZeroDotAnythingTwoIsTooOld) {
    sim::SimOptions o;
    o.bootVersion = GetParam().version;
    FirmwareRig rig(o);
    rig.connect();
    rig.update();  // no file offered: an accepted version goes on to the file dialog
    const std::string versionLine = std::string("Boot Version:") + GetParam().version;
    if (GetParam().tooOld) {
        EXPECT_EQ(rig.view.log, (Lines{versionLine, msg::kBootTooOld}));
        EXPECT_TRUE(rig.view.timerOn);
        EXPECT_TRUE(rig.view.openFilters.empty());
        expectLeftBootMode(rig);
    } else {
        EXPECT_EQ(rig.view.log, (Lines{versionLine, msg::kAborted}));
        EXPECT_EQ(rig.view.openFilters, std::vector<OpenFilter>{OpenFilter::ServoFirmware});
    }
}

INSTANTIATE_TEST_SUITE_P(UpdateFailure, BootVersion,
                         ::testing::Values(VersionCase{"V0.2", true}, VersionCase{"V0x2", true},
                                           VersionCase{"V0.3", false}, VersionCase{"V1.2", false},
                                           VersionCase{"V1.0", false}));

// Unlike errors before the dialog, a cancelled dialog leaves the timer off. The end request is
// still sent and its reply read, and no temporary files remain.
TEST(UpdateFailure, CancelledFileDialogEndsBootModeButKeepsThePollStopped) {
    FirmwareRig rig;
    rig.connect();
    rig.update();
    EXPECT_EQ(rig.view.log, (Lines{"Boot Version:V1.0", msg::kAborted}));
    EXPECT_FALSE(rig.view.timerOn);
    EXPECT_EQ(rig.commands(), (std::vector<std::uint8_t>{link::kCmdBootVersion, link::kCmdBootEnd}));
    EXPECT_EQ(rig.adapter().replies().size(), 2u);  // the end request's reply was read
    expectPollStateKept(rig);
    EXPECT_TRUE(rig.scratch.tempParentEmpty());
}

TEST(UpdateFailure, NoHandshakeReply) {
    FirmwareRig rig;
    rig.connect();
    // With status 0 on the challenge reply, no frame is sent and no temporary files are left
    // behind.
    rig.adapter().replyStatusFor(link::kCmdBootChallenge, 0);
    rig.offer(goodText());
    rig.update();
    EXPECT_EQ(rig.view.log, (Lines{"Boot Version:V1.0", msg::kHandshakeFailed}));
    EXPECT_TRUE(rig.view.timerOn);
    expectLeftBootMode(rig);
    EXPECT_EQ(rig.countOf(link::kCmdBootRecord), 0u);
    EXPECT_TRUE(rig.scratch.tempParentEmpty());
}

TEST(UpdateFailure, IdentificationLineWithoutAtSignEndsSilently) {
    FirmwareRig rig;
    rig.connect();
    Lines text = goodText();
    // Without the at sign that starts it, the identification line ends the update with no message
    // of its own; only the end request follows.
    text[0][0] = '#';
    rig.offer(text);
    rig.update();
    EXPECT_EQ(rig.view.log, Lines{"Boot Version:V1.0"});
    EXPECT_TRUE(rig.view.timerOn);
    expectLeftBootMode(rig);
    EXPECT_EQ(rig.countOf(link::kCmdBootRecord), 0u);
}

TEST(UpdateFailure, ModuleIdentificationBytesDiffer) {
    // The bootloader reports 0x01 0x02, and a file differing in either byte fails before any frame
    // is sent.
    for (auto [first, second] : {std::pair<std::uint8_t, std::uint8_t>{0x01, 0x03}, {0x02, 0x02}}) {
        FirmwareRig rig;
        rig.connect();
        Lines text = goodText();
        text[0] = idLine(first, second, "SRV850");
        rig.offer(text);
        rig.update();
        EXPECT_EQ(rig.view.log, (Lines{"Boot Version:V1.0", msg::kModuleIdMismatch}));
        EXPECT_TRUE(rig.view.timerOn);
        expectLeftBootMode(rig);
        EXPECT_EQ(rig.countOf(link::kCmdBootRecord), 0u);
    }
}

// The erase frame is answered with a byte other than the expected one. That gives the erase error
// and the abort line, with the timer left off and the poll state kept.
TEST(UpdateFailure, EraseNotAcknowledged) {
    FirmwareRig rig;
    rig.connect();
    rig.offer(goodText());
    // Line 1's erase frame is the first frame, two requests after the dialog.
    rig.whenFileChosen([&rig](unsigned n) { rig.adapter().replyPayloadAt(n + 2, {0x54}); });
    rig.update();
    EXPECT_EQ(rig.view.log, (Lines{"Boot Version:V1.0", "0%", msg::kEraseError, msg::kAborted}));
    EXPECT_FALSE(rig.view.timerOn);
    EXPECT_EQ(rig.commands().back(), link::kCmdBootEnd);
    expectPollStateKept(rig);
}

// The failing erase frame comes from the identification line itself, so no percentage is shown
// yet: kUpdating stands right above the error, where a later line's failure shows a figure.
TEST(UpdateFailure, EraseErrorOnTheFirstLineStandsBelowTheUpdateLine) {
    FirmwareRig rig;
    rig.connect();
    Lines text = goodText();
    text[0] += "$";  // the identification line is an erase line too
    rig.offer(text);
    rig.whenFileChosen([&rig](unsigned n) { rig.adapter().faultAt(n + 2, sim::FaultKind::FailRead); });
    rig.update();
    EXPECT_EQ(rig.view.log, (Lines{"Boot Version:V1.0", msg::kUpdating, msg::kEraseError, msg::kAborted}));
    EXPECT_FALSE(rig.view.timerOn);
}

TEST(UpdateFailure, RecordAcknowledgedWithAnotherByte) {
    FirmwareRig rig;
    rig.connect();
    // recordsText(18) gives 20 lines: identification, 18 data records and the end record.
    rig.offer(recordsText(18));
    // Line 12's frame is the twelfth frame.
    rig.whenFileChosen([&rig](unsigned n) { rig.adapter().replyPayloadAt(n + 1 + 12, {0x3F}); });
    rig.update();
    EXPECT_EQ(rig.view.log,
              (Lines{"Boot Version:V1.0", "55%", msg::kWriteError, "-->0x3f at 12 line", msg::kAborted}));
    EXPECT_FALSE(rig.view.timerOn);
    EXPECT_EQ(rig.commands().back(), link::kCmdBootEnd);
    expectPollStateKept(rig);
}

TEST(UpdateFailure, UnreadAcknowledgementFailsEvenAZeroChecksum) {
    FirmwareRig rig;
    rig.connect();
    // ":01000000FF00": one byte FF, checksum 00.
    rig.offer({idLine(1, 2, "SRV850"), dataRecord(0, {0xFF}), endOfFileRecord()});
    // This check confirms the record text the comment above reads.
    ASSERT_EQ(dataRecord(0, {0xFF}), ":01000000FF00");
    rig.whenFileChosen([&rig](unsigned n) { rig.adapter().faultAt(n + 2, sim::FaultKind::FailRead); });
    rig.update();
    // The failed read reports 0x00, the same as the record's checksum, and the line still fails.
    EXPECT_EQ(rig.view.log, (Lines{"Boot Version:V1.0", "0%", msg::kWriteError, "-->0x00 at 1 line", msg::kAborted}));
}

TEST(UpdateFailure, AdapterUnpluggedWhileChoosingTheFile) {
    FirmwareRig rig;
    rig.connect();
    rig.offer(goodText());
    // The dialog callback unplugs the adapter and pumps, so the removal reaches the controller
    // while the dialog is open.
    rig.view.onDialog = [&rig] {
        rig.devices.unplugAdapter();
        rig.devices.pump();
    };
    rig.update();
    EXPECT_EQ(rig.view.log, (Lines{"Boot Version:V1.0", "Adapter remove!", msg::kHandshakeFailed}));
    EXPECT_TRUE(rig.view.timerOn);  // started again by the update, although the unplug stopped it
    EXPECT_FALSE(rig.link().adapterReady);
    // After the removal nothing more is sent, not even the end request.
    EXPECT_EQ(rig.commands(), std::vector<std::uint8_t>{link::kCmdBootVersion});
    EXPECT_TRUE(rig.scratch.tempParentEmpty());
}

TEST(UpdateFailure, AdapterUnpluggedWhileTheUserIsAsked) {
    // An unrecognised servo makes the update ask the user. The adapter is unplugged during that
    // question, so the erase frame fails and no record frame goes out.
    FirmwareRig rig(unrecognisedServo());
    rig.connect();
    rig.view.confirmAnswer = true;
    rig.offer(goodText());
    rig.unplugWhenAsked();
    rig.update();
    EXPECT_EQ(rig.view.log,
              (Lines{"Boot Version:V1.0", "Adapter remove!", "0%", msg::kEraseError, msg::kAborted}));
    EXPECT_FALSE(rig.view.timerOn);
    EXPECT_EQ(rig.countOf(link::kCmdBootRecord), 0u);
}

TEST(UpdateFailure, AdapterGoneDuringTheQuestionIsNoSuccessEvenWithNothingToSend) {
    FirmwareRig rig(unrecognisedServo());  // the user is asked
    rig.connect();
    rig.view.confirmAnswer = true;
    // With only the identification line there is no frame to fail, yet the lost adapter still ends
    // in kAborted rather than success.
    rig.offer({idLine(1, 2, "SRV850")});  // the identification line alone
    rig.unplugWhenAsked();
    rig.update();
    EXPECT_EQ(rig.view.log, (Lines{"Boot Version:V1.0", "Adapter remove!", "0%", msg::kAborted}));
    EXPECT_FALSE(rig.view.timerOn);
}
