// What the UPF command returns at each of its exits: Ok only with "Success
// Update!" as the last line, and for every other exit the kind of failure a
// caller acts on.
#include <gtest/gtest.h>

#include "FirmwareRig.h"
#include "core/flows/UpdateMessages.h"

using namespace servoprog;
using namespace servoprog::testing;
using flows::UpdateOutcome;
using Lines = std::vector<std::string>;
namespace msg = servoprog::flows::msg;

namespace {

// The baseline file that the Success case accepts: an identification line, an erase line, one data
// record of 0x10 bytes at address 0x10, and the end-of-file record. Most failing cases copy it and
// alter a single line, so only that change can produce their exit.
Lines goodText() {
    return {idLine(1, 2, "SRV850"), eraseLine(0, 0x10), dataRecord(0x10, sampleData(0x10)), endOfFileRecord()};
}

// One row per exit of the update. options configure the simulated servo before the rig connects,
// and arrange then runs on the connected rig. The row also holds the outcome that
// updateWithOutcome must return and the line that must end the view's log.
struct OutcomeCase {
    const char* name;
    sim::SimOptions options;
    void (*arrange)(FirmwareRig& rig);  // after the adapter is there, before the update
    UpdateOutcome outcome;
    std::string lastLine;
};

// GoogleTest calls this overload to print a parameter, so a failure names the case instead of
// dumping the function pointer and the options as raw bytes.
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

// These options differ from the defaults only in the bootloader version the simulated adapter
// reports, which lets one case present a bootloader the update refuses.
sim::SimOptions bootVersion(const char* version) {
    sim::SimOptions o;
    o.bootVersion = version;
    return o;
}

std::vector<OutcomeCase> outcomeCases() {
    return {
        {"Success", {}, [](FirmwareRig& rig) { rig.offer(goodText()); }, UpdateOutcome::Ok, msg::kSuccess},
        {"IdentificationLineAlone", {}, [](FirmwareRig& rig) { rig.offer({idLine(1, 2, "SRV850")}); },
         UpdateOutcome::Ok, msg::kSuccess},
        {"PollBusy", {},
         [](FirmwareRig& rig) {
             // The fault hits the very next exchange, which is the one pollTick makes, so the link
             // is not ready when the update is asked for.
             rig.adapter().faultAt(rig.adapter().exchangeCount() + 1, sim::FaultKind::FailRead);
             rig.controller.pollTick();
             rig.offer(goodText());
         },
         UpdateOutcome::NotReady, msg::kNotReady},
        {"NoVersionReply", {},
         [](FirmwareRig& rig) {
             // A zero status for the boot-version command fails that request, so the update stops
             // before any handshake or file dialog.
             rig.adapter().replyStatusFor(link::kCmdBootVersion, 0);
             rig.offer(goodText());
         },
         UpdateOutcome::Failed, msg::kBootVersionError},
        {"BootloaderTooOld", bootVersion("V0.2"), [](FirmwareRig& rig) { rig.offer(goodText()); },
         UpdateOutcome::Refused, msg::kBootTooOld},
        {"FileDialogCancelled", {}, [](FirmwareRig&) {}, UpdateOutcome::Cancelled, msg::kAborted},
        {"NoHandshakeReply", {},
         [](FirmwareRig& rig) {
             // The boot version is read successfully here, and the failure moves to the challenge
             // that follows it.
             rig.adapter().replyStatusFor(link::kCmdBootChallenge, 0);
             rig.offer(goodText());
         },
         UpdateOutcome::Failed, msg::kHandshakeFailed},
        {"FileCannotBeOpened", {},
         [](FirmwareRig& rig) { rig.view.openAnswers.push_back((rig.scratch.path() / "missing.sfw").string()); },
         UpdateOutcome::Damaged, msg::kFileCannotOpen},
        {"TextWithoutItsEnd", {},
         [](FirmwareRig& rig) { rig.offer({idLine(1, 2, "SRV850"), dataRecord(0x10, sampleData(0x10))}); },
         UpdateOutcome::Damaged, msg::kFileCutShort},
        {"NoIdentificationMark", {},
         [](FirmwareRig& rig) {
             // This exit writes no message of its own, so the log still ends with the boot-version
             // line written earlier.
             Lines text = goodText();
             text[0][0] = '#';
             rig.offer(text);
         },
         UpdateOutcome::Damaged, "Boot Version:V1.0"},
        {"NoPrivateFolder", {},
         [](FirmwareRig& rig) {
             // The parent folder does not exist, so the update's private folder cannot be created
             // under it.
             rig.controller.firmwareUpdate().setTempParent(rig.scratch.path() / "no-such-folder");
             rig.offer(goodText());
         },
         UpdateOutcome::Failed, msg::kNoPrivateFolder},
        {"AnotherModulesId", {},
         [](FirmwareRig& rig) {
             // The same name with a different second field, so only the module-ID check can refuse
             // the file.
             Lines text = goodText();
             text[0] = idLine(1, 3, "SRV850");
             rig.offer(text);
         },
         UpdateOutcome::Refused, msg::kModuleIdMismatch},
        {"AnotherModulesName", {},
         [](FirmwareRig& rig) {
             // The same ID fields with a different name, so only the name check can refuse the
             // file.
             Lines text = goodText();
             text[0] = idLine(1, 2, "SRV851");
             rig.offer(text);
         },
         UpdateOutcome::Refused, msg::kModuleNameMismatch},
        {"UserAnswersNo", unrecognisedServo(),
         [](FirmwareRig& rig) {
             // With a servo the simulator does not recognise, the update asks the view to confirm,
             // and a false answer declines the update.
             rig.view.confirmAnswer = false;
             rig.offer(goodText());
         },
         UpdateOutcome::Cancelled, msg::kUserDeclined},
        {"RecordNotAcknowledged", {},
         [](FirmwareRig& rig) {
             rig.offer(goodText());
             // The record's frame is the second frame, three requests after the dialog.
             rig.whenFileChosen([&rig](unsigned n) { rig.adapter().replyPayloadAt(n + 3, {0x00}); });
         },
         UpdateOutcome::Interrupted, msg::kAborted},
        {"AdapterGoneWithNothingToSend", unrecognisedServo(),
         [](FirmwareRig& rig) {
             // Answering yes to a file that holds only the identification line leaves no record to
             // send, so the unplug decides how the update ends.
             rig.view.confirmAnswer = true;
             rig.offer({idLine(1, 2, "SRV850")});
             rig.unplugWhenAsked();
         },
         UpdateOutcome::Failed, msg::kAborted},
    };
}

// The fixture has no state of its own, and each run builds a fresh rig from its row.
class Outcome : public ::testing::TestWithParam<OutcomeCase> {};

// The rig connects before arrange because the arrange functions reach the adapter. The ASSERT
// stops the test when the log is empty, because back() on an empty vector is undefined.
TEST_P(Outcome, TellsHowTheUpdateEnded) {
    FirmwareRig rig(GetParam().options);
    rig.connect();
    GetParam().arrange(rig);
    const UpdateOutcome outcome = rig.updateWithOutcome();
    EXPECT_EQ(outcome, GetParam().outcome);
    ASSERT_FALSE(rig.view.log.empty());
    EXPECT_EQ(rig.view.log.back(), GetParam().lastLine);
}

// GoogleTest requires each case name to be unique and made of letters, digits or underscores,
// because the name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(UpdateOutcome, Outcome, ::testing::ValuesIn(outcomeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
