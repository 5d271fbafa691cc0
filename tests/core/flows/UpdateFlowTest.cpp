// The UPF command against the simulated bootloader: the successful update,
// progress, what is sent for each kind of line, and the module checks.
#include <gtest/gtest.h>

#include "FirmwareRig.h"
#include "core/flows/UpdateMessages.h"
#include "servoprog/BuildSettings.h"

using namespace servoprog;
using namespace servoprog::testing;
using Lines = std::vector<std::string>;
namespace msg = servoprog::flows::msg;

namespace {

// Seven lines: identification, two erase lines each followed by data records, and the end record.
Lines standardText() {
    return {idLine(0x01, 0x02, "SRV850"), eraseLine(0x00, 0x10), dataRecord(0x1000, sampleData(0x1000)),
            dataRecord(0x1010, sampleData(0x1010)), eraseLine(0x00, 0x20), dataRecord(0x2000, sampleData(0x2000, 9)),
            endOfFileRecord()};
}

// The question puts the module name between the two fixed texts. The tests pass the name with
// spaces removed, as the update shows it.
std::string question(const std::string& module) {
    return std::string(msg::kConfirmBefore) + module + msg::kConfirmAfter;
}

}  // namespace

TEST(FirmwareUpdate, WritesTheFileAndHandsTheServoBackToThePoll) {
    FirmwareRig rig;
    rig.connect();
    const Lines text = standardText();
    rig.offer(text);
    rig.update();

    EXPECT_EQ(rig.view.log, (Lines{"Boot Version:V1.0", "85%", "Success Update!"}));
    EXPECT_TRUE(rig.view.timerOn);
    // The bootloader unmasked every frame, accepted it whole and was closed with the end marker.
    EXPECT_TRUE(rig.bootloader().checked());
    EXPECT_FALSE(rig.model().inBootMode());
    EXPECT_EQ(rig.bootloader().flash(), flashImage(text));
    EXPECT_EQ(rig.bootloader().erases(), (std::vector<std::array<std::uint8_t, 2>>{{0x00, 0x10}, {0x00, 0x20}}));
    EXPECT_EQ(rig.bootloader().mask(), rig.controller.firmwareUpdate().updateMask());
    EXPECT_EQ(rig.controller.firmwareUpdate().bootModuleId(), (std::array<std::uint8_t, 2>{0x01, 0x02}));

    using namespace link;
    // Two erase lines and three data records give five record frames, and the end-of-file record
    // sends none.
    EXPECT_EQ(rig.commands(), (std::vector<std::uint8_t>{kCmdBootVersion, kCmdBootChallenge, kCmdBootRecord, kCmdBootRecord,
                                                         kCmdBootRecord, kCmdBootRecord, kCmdBootRecord, kCmdBootEnd}));
    const auto requests = rig.adapter().requests();
    // Version request: length 4 and the bootloader's payload; then the one 5 ms pause.
    EXPECT_EQ(requests[0][2], 4);
    EXPECT_TRUE(std::equal(build::kBootVersionPayload.begin(), build::kBootVersionPayload.end(), requests[0].begin() + 3));
    EXPECT_EQ(rig.clock.pauses, (std::vector<unsigned>{5}));
    // Every request after the version request carries length 22.
    for (std::size_t i = 1; i < requests.size(); ++i) EXPECT_EQ(requests[i][2], 22) << i;
    EXPECT_TRUE(std::equal(build::kBootEndMarker.begin(), build::kBootEndMarker.end(), requests.back().begin() + 3));

    // The poll state is cleared, so the next tick announces the servo afresh.
    EXPECT_FALSE(rig.poll().servoPresent);
    EXPECT_FALSE(rig.poll().servoWasPresent);
    EXPECT_EQ(rig.poll().servoModel, params::ServoModel::None);
    // One tick after the update is enough to announce the servo again, because the poll state was
    // cleared.
    rig.controller.pollTick();
    EXPECT_EQ(rig.view.log.back(), "Servo plug-in!");
    EXPECT_EQ(rig.poll().servoModel, params::ServoModel::Model850);
}

TEST(FirmwareUpdate, ChallengeAndFillNeverHold255) {
    // A source that gives 254, 255, 509 ... : modulo 255 these are 254 and 0.
    struct Edgy final : firmware::RandomSource {
        // n starts at 0, so the calls give 509, 255, 509, 255 and so on. 509 % 255 = 254 and 255 %
        // 255 = 0, the two values checked below.
        std::uint32_t next() override { return (n++ % 2) ? 255u : 509u; }
        unsigned n = 0;
    } edgy;
    FirmwareRig rig;
    rig.controller.firmwareUpdate().setRandomSource(&edgy);
    rig.connect();
    rig.offer({idLine(1, 2, "SRV850"), eraseLine(1, 2), endOfFileRecord()});
    rig.update();
    ASSERT_EQ(rig.view.log.back(), msg::kSuccess);
    const auto challenge = rig.adapter().requests()[1];
    // All 22 challenge bytes, from offset 3 on, are checked.
    for (std::size_t i = 0; i < 22; ++i) EXPECT_NE(challenge[3 + i], 255) << i;
    const auto frame = rig.sentFrames().at(0);
    // Bytes 3 to 21 of the erase frame come from the source, so each must be 254 or 0.
    for (std::size_t i = 3; i < 22; ++i) EXPECT_TRUE(frame[i] == 254 || frame[i] == 0) << i;
}

struct ProgressCase {
    std::size_t lines;
    Lines figures;
};

class Progress : public ::testing::TestWithParam<ProgressCase> {};

// Each figure replaces the one before on the same line, so the log keeps only the last; the view
// records every replacement.
TEST_P(Progress, EachFigureReplacesTheOneBefore) {
    FirmwareRig rig;
    rig.connect();
    // The identification line alone, or data records and the end record.
    const std::size_t lines = GetParam().lines;
    // recordsText(n) gives n data records between the identification and end records, so lines - 2
    // records make a file of the given length.
    rig.offer(lines == 1 ? Lines{idLine(1, 2, "SRV850")} : recordsText(lines - 2));
    rig.update();
    EXPECT_EQ(rig.view.figures(), GetParam().figures);
    EXPECT_EQ(rig.view.replaced.front().first, msg::kUpdating);
    EXPECT_EQ(rig.view.log, (Lines{"Boot Version:V1.0", GetParam().figures.back(), "Success Update!"}));
    // One repaint after "Update...." and one per figure shown.
    EXPECT_EQ(rig.view.repaints, static_cast<int>(GetParam().figures.size()) + 1);
    EXPECT_EQ(rig.countOf(link::kCmdBootRecord), lines == 1 ? 0u : lines - 2);
}

// With 4 lines the figures are i * 100 / 4 for i = 0 to 3, giving 0, 25, 50, 75. With 3 lines they
// are 0, 33, 66, since 100 / 3 truncates.
INSTANTIATE_TEST_SUITE_P(FirmwareUpdate, Progress,
                         ::testing::Values(ProgressCase{1, {"0%"}}, ProgressCase{4, {"0%", "25%", "50%", "75%"}},
                                           ProgressCase{3, {"0%", "33%", "66%"}}));

// With 450 lines, i * 100 / 450 runs from 0 to 99 and reaches every value, several lines sharing
// each. A figure is drawn only when it changes: 100 figures, plus one repaint for kUpdating, make
// 101.
TEST(FirmwareUpdate, AFigureThatDoesNotChangeIsNotDrawnAgain) {
    FirmwareRig rig;
    rig.connect();
    rig.offer(recordsText(448));
    rig.update();
    ASSERT_EQ(rig.view.log.back(), msg::kSuccess);
    // 450 lines: every figure from 0% to 99% once, in order.
    Lines expected;
    for (int p = 0; p < 100; ++p) expected.push_back(std::to_string(p) + "%");
    EXPECT_EQ(rig.view.figures(), expected);
    EXPECT_EQ(rig.view.repaints, 101);
}

// A data record ending in "$" is also an erase line. Its erase frame goes first, then its record
// frame.
TEST(FirmwareUpdate, ALineThatIsBothEraseAndRecordIsSentTwice) {
    FirmwareRig rig;
    rig.connect();
    // ":0100000055AA$": a data record (55 at 0000) and an erase line (bytes 01 00).
    rig.offer({idLine(1, 2, "SRV850"), dataRecord(0x0000, {0x55}) + "$", endOfFileRecord()});
    rig.update();
    ASSERT_EQ(rig.view.log.back(), msg::kSuccess);
    const auto frames = rig.sentFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0][0], 0x0A);
    EXPECT_EQ(frames[0][1], 0x01);
    EXPECT_EQ(frames[0][2], 0x00);
    EXPECT_EQ(frames[1][0], 0x3A);
    EXPECT_EQ(rig.bootloader().erases(), (std::vector<std::array<std::uint8_t, 2>>{{0x01, 0x00}}));
    EXPECT_EQ(rig.bootloader().flash(), (std::map<std::uint32_t, std::uint8_t>{{0, 0x55}}));
}

TEST(FirmwareUpdate, OtherRecordTypesAndBlankLinesAreNotSentButCounted) {
    FirmwareRig rig;
    rig.connect();
    // All six lines are counted: identification, the type 04 and 02 records, the blank line, one
    // data record and the end record. That gives i * 100 / 6 = 0, 16, 33, 50, 66, 83, and only the
    // data record sends a frame.
    rig.offer({idLine(1, 2, "SRV850"), hexRecord(0x04, 0, {0x00, 0x00}), hexRecord(0x02, 0, {0x10, 0x00}), "",
               dataRecord(0x0100, sampleData(0x100)), endOfFileRecord()});
    rig.update();
    EXPECT_EQ(rig.view.figures(), (Lines{"0%", "16%", "33%", "50%", "66%", "83%"}));
    EXPECT_EQ(rig.countOf(link::kCmdBootRecord), 1u);
    EXPECT_EQ(rig.view.log.back(), msg::kSuccess);
}

TEST(FirmwareUpdate, LinesEndInCrLfOrLfOrCr) {
    // Each line ending must split the text into the same three lines, giving the same figures and
    // flash.
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        FirmwareRig rig;
        rig.connect();
        const Lines text{idLine(1, 2, "SRV850"), dataRecord(0x10, sampleData(0x10)), endOfFileRecord()};
        const auto path = rig.scratch.path() / "eol.sfw";
        packFirmware(path, joinLines(text, eol));
        rig.view.openAnswers.push_back(path.string());
        rig.update();
        EXPECT_EQ(rig.view.figures(), (Lines{"0%", "33%", "66%"})) << eol[0];
        EXPECT_EQ(rig.bootloader().flash(), flashImage(text));
    }
}

// Module name: spaces removed on both sides, letter case ignored.
struct NameCase {
    const char* servoName;
    const char* field;
    bool matches;
};

class ModuleName : public ::testing::TestWithParam<NameCase> {};

// A matching name updates without a question. A mismatch fails before any frame, sends the end
// request and restarts the timer.
TEST_P(ModuleName, IsComparedWithoutSpacesAndCase) {
    sim::SimOptions o;
    o.name = GetParam().servoName;
    FirmwareRig rig(o);
    rig.connect();
    rig.offer({idLine(1, 2, GetParam().field), dataRecord(0, sampleData(0)), endOfFileRecord()});
    rig.update();
    EXPECT_TRUE(rig.view.questions.empty());
    if (GetParam().matches) {
        EXPECT_EQ(rig.view.log.back(), msg::kSuccess);
    } else {
        EXPECT_EQ(rig.view.log, (Lines{"Boot Version:V1.0", msg::kModuleNameMismatch}));
        EXPECT_TRUE(rig.view.timerOn);
        EXPECT_EQ(rig.countOf(link::kCmdBootRecord), 0u);
        EXPECT_EQ(rig.commands().back(), link::kCmdBootEnd);
    }
}

// "AB 12" and "ab12" both become "AB12" and match, while "SRV850" and "SRV8500" differ by the
// extra character.
INSTANTIATE_TEST_SUITE_P(FirmwareUpdate, ModuleName,
                         ::testing::Values(NameCase{"AB 12", "ab12", true}, NameCase{"AB 12", "AB13", false},
                                           NameCase{"srv850", "SRV 850", true}, NameCase{"SRV850", "SRV8500", false},
                                           // Model 850 with no name: compared, so a named file fails.
                                           NameCase{"", "SRV850", false}, NameCase{"", "", true}));

// With no model known, the question names the file's module with spaces removed ("AB 1" becomes
// "AB1"), and yes lets the update go on.
TEST(FirmwareUpdate, UnknownModuleAsksTheUserAndYesUpdates) {
    FirmwareRig rig(unrecognisedServo());
    rig.connect();
    ASSERT_EQ(rig.poll().servoModel, params::ServoModel::None);
    rig.view.confirmAnswer = true;
    rig.offer({idLine(1, 2, "AB 1"), dataRecord(0, sampleData(0)), endOfFileRecord()});
    rig.update();
    EXPECT_EQ(rig.view.questions, Lines{question("AB1")});
    EXPECT_EQ(rig.view.log, (Lines{"Boot Version:V1.0", "66%", "Success Update!"}));
    EXPECT_TRUE(rig.bootloader().checked());
}

// Answering no ends the update before any frame: the end request leaves boot mode and the timer
// runs again.
TEST(FirmwareUpdate, UnknownModuleAndNoEndsBeforeAnythingIsWritten) {
    FirmwareRig rig(unrecognisedServo());
    rig.connect();
    rig.view.confirmAnswer = false;
    rig.offer({idLine(1, 2, "XY"), dataRecord(0, sampleData(0)), endOfFileRecord()});
    rig.update();
    EXPECT_EQ(rig.view.questions, Lines{question("XY")});
    EXPECT_EQ(rig.view.log, (Lines{"Boot Version:V1.0", msg::kUserDeclined}));
    EXPECT_TRUE(rig.view.timerOn);
    EXPECT_EQ(rig.countOf(link::kCmdBootRecord), 0u);
    EXPECT_FALSE(rig.model().inBootMode());
}

// Without a model, a one-character name cannot decide the module, so the user is asked even though
// "A" and "Z" differ.
TEST(FirmwareUpdate, AOneCharacterNameWithoutAModelCannotTellTheModule) {
    sim::SimOptions o;
    o.name = "A";
    FirmwareRig rig(o);
    rig.connect();
    // The servo stops answering as a known model: the name read at plug-in stays.
    rig.model().setFirmware({0x01, 0x05, 0x02});
    rig.controller.pollTick();
    ASSERT_EQ(rig.poll().servoModel, params::ServoModel::None);
    ASSERT_EQ(rig.poll().servoName, "A");
    rig.forget();
    rig.view.confirmAnswer = true;
    rig.offer({idLine(1, 2, "Z"), dataRecord(0, sampleData(0)), endOfFileRecord()});
    rig.update();
    EXPECT_EQ(rig.view.questions, Lines{question("Z")});
    EXPECT_EQ(rig.view.log.back(), msg::kSuccess);
}

// Without a model, a name of two characters (spaces removed) is enough to
// tell the module: the names are compared and the user is not asked.
struct UnmodelledNameCase {
    const char* servoName;
    const char* field;
    bool matches;
};

// PrintTo lets gtest print both names when a parameter fails, instead of the raw struct bytes.
void PrintTo(const UnmodelledNameCase& c, std::ostream* os) { *os << '"' << c.servoName << "\" / \"" << c.field << '"'; }

class UnmodelledName : public ::testing::TestWithParam<UnmodelledNameCase> {};

TEST_P(UnmodelledName, OfTwoCharactersIsCompared) {
    sim::SimOptions o;
    o.name = GetParam().servoName;
    FirmwareRig rig(o);
    rig.connect();
    // The servo stops answering as a known model: the name read at plug-in stays.
    rig.model().setFirmware({0x01, 0x05, 0x02});
    rig.controller.pollTick();
    ASSERT_EQ(rig.poll().servoModel, params::ServoModel::None);
    // The name read at plug-in must still be the one set in the options before the update compares
    // it.
    ASSERT_EQ(rig.poll().servoName, GetParam().servoName);
    rig.forget();
    rig.view.confirmAnswer = true;  // a question would let the update through
    const Lines text{idLine(1, 2, GetParam().field), dataRecord(0, sampleData(0)), endOfFileRecord()};
    rig.offer(text);
    rig.update();
    EXPECT_TRUE(rig.view.questions.empty());
    if (GetParam().matches) {
        EXPECT_EQ(rig.view.log.back(), msg::kSuccess);
        EXPECT_EQ(rig.bootloader().flash(), flashImage(text));
    } else {
        EXPECT_EQ(rig.view.log, (Lines{"Boot Version:V1.0", msg::kModuleNameMismatch}));
        EXPECT_EQ(rig.countOf(link::kCmdBootRecord), 0u);
        EXPECT_TRUE(rig.bootloader().flash().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(FirmwareUpdate, UnmodelledName,
                         ::testing::Values(UnmodelledNameCase{"AB", "ab", true}, UnmodelledNameCase{"AB", "AC", false},
                                           UnmodelledNameCase{"A B", "AB", true},
                                           UnmodelledNameCase{"A B", "A", false}));

// A "Servo Programmer 1.2" adapter with no servo model gets adapter mode 0 before Read. After
// success it is set back to mode 6, just before the end request.
TEST(FirmwareUpdate, Adapter12SwitchesToUpdateModeReadsAndSwitchesBackAfterSuccess) {
    FirmwareRig rig(unrecognisedServo("Servo Programmer 1.2"));
    rig.connect();
    rig.view.confirmAnswer = true;
    rig.offer({idLine(1, 2, "SRV850"), dataRecord(0, sampleData(0)), endOfFileRecord()});
    rig.update();

    const auto requests = rig.adapter().requests();
    ASSERT_GE(requests.size(), 3u);
    // The mode request sets bytes 0 to 2 only; the rest is what the last request left.
    EXPECT_EQ(requests[0][0], 4);
    EXPECT_EQ(requests[0][1], link::kCmdSetAdapterMode);
    EXPECT_EQ(requests[0][2], 0);
    EXPECT_EQ(requests[1][1], link::kCmdIdentify);  // the Read command
    // In update mode the adapter does not serve the servo commands, so Read fails
    // and the module must be confirmed.
    EXPECT_EQ(rig.view.log, (Lines{"Error 02:Please check connect of module!", "Boot Version:V1.0", "66%",
                                   "Success Update!"}));
    EXPECT_EQ(rig.view.questions.size(), 1u);
    // Back to mode 6 just before the end request.
    const auto& back = requests[requests.size() - 2];
    EXPECT_EQ(back[1], link::kCmdSetAdapterMode);
    EXPECT_EQ(back[2], 6);
    EXPECT_EQ(rig.model().adapterMode(), 6);
    EXPECT_EQ(rig.commands().back(), link::kCmdBootEnd);
}

// After a declined question only the first mode request has been sent, and the adapter stays in
// mode 0.
TEST(FirmwareUpdate, Adapter12StaysInUpdateModeAfterAFailure) {
    FirmwareRig rig(unrecognisedServo("Servo Programmer 1.2"));
    rig.connect();
    rig.view.confirmAnswer = false;
    rig.offer({idLine(1, 2, "SRV850"), dataRecord(0, sampleData(0)), endOfFileRecord()});
    rig.update();
    EXPECT_EQ(rig.view.log.back(), msg::kUserDeclined);
    EXPECT_EQ(rig.countOf(link::kCmdSetAdapterMode), 1u);
    EXPECT_EQ(rig.model().adapterMode(), 0);
}

// Neither a 1.1 adapter with an unrecognised servo nor a 1.2 adapter with a Model850 gets a mode
// request; the switch needs both conditions at once.
TEST(FirmwareUpdate, OtherAdaptersAndKnownServosAreNotSwitched) {
    {
        FirmwareRig rig(unrecognisedServo("Servo Programmer 1.1"));
        rig.connect();
        rig.view.confirmAnswer = true;
        rig.offer({idLine(1, 2, "SRV850")});
        rig.update();
        EXPECT_EQ(rig.countOf(link::kCmdSetAdapterMode), 0u);
        EXPECT_EQ(rig.view.log.front(), "Boot Version:V1.0");
    }
    {
        sim::SimOptions o;
        o.product = "Servo Programmer 1.2";
        FirmwareRig rig(o);
        rig.connect();
        ASSERT_EQ(rig.poll().servoModel, params::ServoModel::Model850);
        rig.offer({idLine(1, 2, "SRV850")});
        rig.update();
        EXPECT_EQ(rig.countOf(link::kCmdSetAdapterMode), 0u);
        EXPECT_EQ(rig.view.log.back(), msg::kSuccess);
    }
}

TEST(FirmwareUpdate, TheKeyComesFromTheSettings) {
    FirmwareRig rig;
    rig.connect();
    firmware::FirmwareKey key{};
    // The key bytes are i * 17 (0, 17, 34, ...), so they differ from the default key.
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 17);
    const auto path = rig.scratch.path() / "other-key.sfw";
    packFirmware(path, joinLines({idLine(1, 2, "SRV850"), dataRecord(0, sampleData(0)), endOfFileRecord()}), key);
    rig.view.openAnswers.push_back(path.string());
    rig.update();
    EXPECT_EQ(rig.view.log.back(), msg::kFileEmpty);  // decrypted with the default key: nothing

    rig.forget();
    // With this key set in the controller, the same file decrypts and the update succeeds.
    rig.controller.setFirmwareKey(key);
    rig.view.openAnswers.push_back(path.string());
    rig.update();
    EXPECT_EQ(rig.view.log.back(), msg::kSuccess);
}
