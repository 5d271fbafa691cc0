// A firmware file that cannot be written whole is refused before the first
// frame goes out: boot mode is left, the poll restarts, one status line says
// why, and the private decoding folder is gone.
#include <gtest/gtest.h>

#include <cstdio>

#include "FirmwareRig.h"
#include "firmware/UpdateMessages.h"

using namespace servoprog;
using namespace servoprog::testing;
using Lines = std::vector<std::string>;
namespace msg = servoprog::firmware::msg;

namespace {

// Builds the exact status line that refuses a file for its line `line`; the fixed text plus any
// int fits well inside the 128-byte buffer.
std::string damaged(int line) {
    char text[128];
    std::snprintf(text, sizeof text, "Error Update-03 Firmware file is damaged: line %d is not valid.", line);
    return text;
}

// A refusal leaves the log at exactly two lines, the boot version and the reason, so no other
// status line may appear. No record frame was sent, but boot end was the last command. Boot mode
// is off, the flash is untouched and the private folder is empty.
void expectRefusedBeforeWriting(FirmwareRig& rig, const std::string& line) {
    EXPECT_EQ(rig.view.log, (Lines{"Boot Version:V1.0", line}));
    EXPECT_TRUE(rig.view.timerOn);
    EXPECT_EQ(rig.countOf(link::CmdBootRecord), 0u);
    EXPECT_EQ(rig.commands().back(), link::CmdBootEnd);
    EXPECT_FALSE(rig.model().inBootMode());
    EXPECT_TRUE(rig.bootloader().flash().empty());
    EXPECT_TRUE(rig.scratch.tempParentEmpty());
}

// The base file has five lines: identification, erase, two data records and the end-of-file
// record. `at` is the zero-based index the new line takes, and later lines shift down, so at=5
// appends after the end-of-file record. The cases expect the message to report this same index.
Lines withLine(std::size_t at, const std::string& line) {
    Lines text{idLine(1, 2, "SRV850"), eraseLine(0, 0x10), dataRecord(0x1000, sampleData(0x1000)),
               dataRecord(0x1010, sampleData(0x1010)), endOfFileRecord()};
    text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), line);
    return text;
}

// Overwrites the last two characters of the record, where its checksum sits. A record shorter than
// two characters makes the replace throw std::out_of_range.
std::string withChecksum(std::string record, const char* checksum) {
    record.replace(record.size() - 2, 2, checksum);
    return record;
}

// `name` becomes the test's name suffix and `badLine` the line number the refusal must report.
struct DamageCase {
    const char* name;
    Lines text;
    int badLine;
};

// gtest prints a failing parameter through this, so a failure shows the case name instead of every
// line of text.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

std::vector<DamageCase> damageCases() {
    const std::string good = dataRecord(0x2000, sampleData(0x2000));
    std::string notHex = good;
    // Character 15 of the good record becomes 'G', which is no hex digit.
    notHex[15] = 'G';
    // The 18-byte record is one more than the 17 that LongestRecordAFrameCarriesIsAccepted writes
    // successfully. The 59-byte record goes past a further limit. Both must be refused while the
    // file is read, before any frame goes out.
    return {
        {"RecordDataNotHex", withLine(3, notHex), 3},
        {"RecordCountNotHex", withLine(2, ":1G000000"), 2},
        {"RecordCutBeforeChecksum", withLine(4, good.substr(0, good.size() - 2)), 4},
        {"RecordChecksumWrong", withLine(3, withChecksum(good, "00")), 3},
        {"RecordTooLongForOneFrame", withLine(3, dataRecord(0x3000, sampleData(0x3000, 18))), 3},
        {"RecordTooLongForTheBuffer", withLine(3, dataRecord(0x3000, sampleData(0x3000, 59))), 3},
        {"EraseBytesMissing", withLine(5, "$01"), 5},
        {"EraseBytesNotHex", withLine(1, "$0X10"), 1},
        {"IdentificationFieldsNotHex", {"@0Z02SRV850", dataRecord(0, sampleData(0))}, 0},
        {"IdentificationLineCut", {"@01", dataRecord(0, sampleData(0))}, 0},
        // The last line is bad: nothing of the good lines before it is sent either.
        {"LastLine", withLine(5, withChecksum(good, "FF")), 5},
    };
}

class DamagedLine : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedLine, IsFoundBeforeAnythingIsWritten) {
    FirmwareRig rig;
    rig.connect();
    rig.offer(GetParam().text);
    rig.update();
    expectRefusedBeforeWriting(rig, damaged(GetParam().badLine));
}

// Each case name is made only of letters, as gtest requires of generated test names.
INSTANTIATE_TEST_SUITE_P(DamagedFile, DamagedLine, ::testing::ValuesIn(damageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// This is the accepting side of the 17/18-byte boundary: the whole file is written, and the flash
// matches the image built from the same lines.
TEST(DamagedFile, LongestRecordAFrameCarriesIsAccepted) {
    FirmwareRig rig;
    rig.connect();
    const Lines text{idLine(1, 2, "SRV850"), dataRecord(0x3000, sampleData(0x3000, 17))};
    rig.offer(text);
    rig.update();
    EXPECT_EQ(rig.view.log.back(), msg::kSuccess);
    EXPECT_EQ(rig.bootloader().flash(), flashImage(text));
}

// " ;x" follows the checksum; since the update still succeeds, nothing past the checksum is
// parsed.
TEST(DamagedFile, TrailingCharactersAfterTheChecksumAreNotRead) {
    FirmwareRig rig;
    rig.connect();
    rig.offer({idLine(1, 2, "SRV850"), dataRecord(0x10, sampleData(0x10)) + " ;x"});
    rig.update();
    EXPECT_EQ(rig.view.log.back(), msg::kSuccess);
}

// Text packed under a key filled with 0x11 yields no firmware lines for the update, so the refusal
// is the empty-file one, not a damaged-line one.
TEST(DamagedFile, AFileOfAnotherKeyHoldsNoFirmware) {
    FirmwareRig rig;
    rig.connect();
    firmware::FirmwareKey other{};
    other.fill(0x11);
    const auto path = rig.scratch.path() / "other.sfw";
    packFirmware(path, joinLines({idLine(1, 2, "SRV850")}), other);
    // The path is queued straight into the view's open dialog answers, because this file is packed
    // here rather than through offer().
    rig.view.openAnswers.push_back(path.string());
    rig.update();
    expectRefusedBeforeWriting(rig, msg::kFileEmpty);
}

// The open dialog answers with a path that does not exist, so the file cannot be opened.
TEST(DamagedFile, AFileThatCannotBeOpened) {
    FirmwareRig rig;
    rig.connect();
    rig.view.openAnswers.push_back((rig.scratch.path() / "missing.sfw").string());
    rig.update();
    expectRefusedBeforeWriting(rig, msg::kFileCannotOpen);
}

TEST(DamagedFile, AFileCutByWholeBlocks) {
    FirmwareRig rig;
    rig.connect();
    Lines text{idLine(1, 2, "SRV850")};
    // j runs 1..9, giving nine records at addresses 0x10 through 0x90.
    for (std::uint16_t j = 1; j < 10; ++j) text.push_back(dataRecord(static_cast<std::uint16_t>(16 * j), sampleData(16 * j)));
    const auto path = rig.offer(text);
    // One block less: the size still covers the length in the header, the
    // body ends early, and what came before may well read as good lines.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 16);
    // The update must notice the short body itself, even though the lines read before the cut may
    // parse as good.
    rig.update();
    expectRefusedBeforeWriting(rig, msg::kFileCutShort);
}

// Without the private folder no refusal path runs. Only the log, the restarted poll and the
// absence of record frames are checked.
TEST(DamagedFile, NoPrivateFolderNoUpdate) {
    FirmwareRig rig;
    rig.connect();
    rig.controller.firmwareUpdate().setTempParent(rig.scratch.path() / "no-such-folder");
    rig.offer({idLine(1, 2, "SRV850")});
    rig.update();
    EXPECT_EQ(rig.view.log, (Lines{"Boot Version:V1.0", msg::kNoPrivateFolder}));
    EXPECT_TRUE(rig.view.timerOn);
    EXPECT_EQ(rig.countOf(link::CmdBootRecord), 0u);
}

// The private folder is removed on success as well as on refusal.
TEST(DamagedFile, PrivateFolderIsGoneAfterSuccessToo) {
    FirmwareRig rig;
    rig.connect();
    rig.offer({idLine(1, 2, "SRV850"), dataRecord(0, sampleData(0))});
    rig.update();
    EXPECT_EQ(rig.view.log.back(), msg::kSuccess);
    EXPECT_TRUE(rig.scratch.tempParentEmpty());
}
