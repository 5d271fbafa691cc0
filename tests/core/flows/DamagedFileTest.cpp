// A firmware file that cannot be written whole is refused before the first
// frame goes out: boot mode is left, the poll restarts, one status line says
// why, and the private decoding folder is gone.
#include <gtest/gtest.h>

#include <cstdio>

#include "FirmwareRig.h"
#include "core/flows/UpdateMessages.h"

using namespace servoprog;
using namespace servoprog::testing;
using Lines = std::vector<std::string>;
namespace msg = servoprog::flows::msg;

namespace {

std::string damaged(int line) {
    char text[128];
    std::snprintf(text, sizeof text, "Error Update-03 Firmware file is damaged: line %d is not valid.", line);
    return text;
}

void expectRefusedBeforeWriting(FirmwareRig& rig, const std::string& line) {
    EXPECT_EQ(rig.view.log, (Lines{"Boot Version:V1.0", line}));
    EXPECT_TRUE(rig.view.timerOn);
    EXPECT_EQ(rig.countOf(link::kCmdBootRecord), 0u);
    EXPECT_EQ(rig.commands().back(), link::kCmdBootEnd);
    EXPECT_FALSE(rig.model().inBootMode());
    EXPECT_TRUE(rig.bootloader().flash().empty());
    EXPECT_TRUE(rig.scratch.tempParentEmpty());
}

Lines withLine(std::size_t at, const std::string& line) {
    Lines text{idLine(1, 2, "SRV850"), eraseLine(0, 0x10), dataRecord(0x1000, sampleData(0x1000)),
               dataRecord(0x1010, sampleData(0x1010)), endOfFileRecord()};
    text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), line);
    return text;
}

std::string withChecksum(std::string record, const char* checksum) {
    record.replace(record.size() - 2, 2, checksum);
    return record;
}

struct DamageCase {
    const char* name;
    Lines text;
    int badLine;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

std::vector<DamageCase> damageCases() {
    const std::string good = dataRecord(0x2000, sampleData(0x2000));
    std::string notHex = good;
    notHex[15] = 'G';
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

INSTANTIATE_TEST_SUITE_P(DamagedFile, DamagedLine, ::testing::ValuesIn(damageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST(DamagedFile, LongestRecordAFrameCarriesIsAccepted) {
    FirmwareRig rig;
    rig.connect();
    const Lines text{idLine(1, 2, "SRV850"), dataRecord(0x3000, sampleData(0x3000, 17)), endOfFileRecord()};
    rig.offer(text);
    rig.update();
    EXPECT_EQ(rig.view.log.back(), msg::kSuccess);
    EXPECT_EQ(rig.bootloader().flash(), flashImage(text));
}

TEST(DamagedFile, TrailingCharactersAfterTheChecksumAreNotRead) {
    FirmwareRig rig;
    rig.connect();
    rig.offer({idLine(1, 2, "SRV850"), dataRecord(0x10, sampleData(0x10)) + " ;x", endOfFileRecord()});
    rig.update();
    EXPECT_EQ(rig.view.log.back(), msg::kSuccess);
}

TEST(DamagedFile, AFileOfAnotherKeyHoldsNoFirmware) {
    FirmwareRig rig;
    rig.connect();
    firmware::FirmwareKey other{};
    other.fill(0x11);
    const auto path = rig.scratch.path() / "other.sfw";
    packFirmware(path, joinLines({idLine(1, 2, "SRV850")}), other);
    rig.view.openAnswers.push_back(path.string());
    rig.update();
    expectRefusedBeforeWriting(rig, msg::kFileEmpty);
}

TEST(DamagedFile, AFileThatCannotBeOpened) {
    FirmwareRig rig;
    rig.connect();
    rig.view.openAnswers.push_back((rig.scratch.path() / "missing.sfw").string());
    rig.update();
    expectRefusedBeforeWriting(rig, msg::kFileCannotOpen);
}


TEST(DamagedFile, NoPrivateFolderNoUpdate) {
    FirmwareRig rig;
    rig.connect();
    rig.controller.firmwareUpdate().setTempParent(rig.scratch.path() / "no-such-folder");
    rig.offer({idLine(1, 2, "SRV850")});
    rig.update();
    EXPECT_EQ(rig.view.log, (Lines{"Boot Version:V1.0", msg::kNoPrivateFolder}));
    EXPECT_TRUE(rig.view.timerOn);
    EXPECT_EQ(rig.countOf(link::kCmdBootRecord), 0u);
}

TEST(DamagedFile, PrivateFolderIsGoneAfterSuccessToo) {
    FirmwareRig rig;
    rig.connect();
    rig.offer({idLine(1, 2, "SRV850"), dataRecord(0, sampleData(0)), endOfFileRecord()});
    rig.update();
    EXPECT_EQ(rig.view.log.back(), msg::kSuccess);
    EXPECT_TRUE(rig.scratch.tempParentEmpty());
}

namespace {

// A text cut short after a whole line still reads as good lines: only its
// missing end tells. A text that sends anything must end with its
// end-of-file record; the identification line alone stays an update.
struct EndCase {
    const char* name;
    Lines text;
    std::string line;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

std::vector<EndCase> endCases() {
    const std::string id = idLine(1, 2, "SRV850");
    const std::string data = dataRecord(0x1000, sampleData(0x1000));
    return {
        {"NoEndRecord", {id, eraseLine(0, 0x10), data, dataRecord(0x1010, sampleData(0x1010))}, msg::kFileCutShort},
        {"CutInsideTheEndRecord", {id, data, ":000000"}, msg::kFileCutShort},
        {"CutAfterARecordMark", {id, data, ":"}, msg::kFileCutShort},
        {"EndRecordWithAWrongChecksum", {id, data, ":00000001FE"}, msg::kFileCutShort},
        {"EraseLinesOnly", {id, eraseLine(0, 0x10)}, msg::kFileCutShort},
        {"RecordAfterTheEnd", {id, data, endOfFileRecord(), "", dataRecord(0x1010, sampleData(0x1010))}, damaged(4)},
        {"OtherLineAfterTheEnd", {id, data, endOfFileRecord(), "junk"}, damaged(3)},
    };
}

class TextEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(TextEnd, WithoutItsEndRecordLastIsRefused) {
    FirmwareRig rig;
    rig.connect();
    rig.offer(GetParam().text);
    rig.update();
    expectRefusedBeforeWriting(rig, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(DamagedFile, TextEnd, ::testing::ValuesIn(endCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DamagedFile, BlankLinesAfterTheEndRecordAreAccepted) {
    FirmwareRig rig;
    rig.connect();
    const Lines text{idLine(1, 2, "SRV850"), dataRecord(0x10, sampleData(0x10)), ":00000001ff", "", "  "};
    rig.offer(text);
    rig.update();
    EXPECT_EQ(rig.view.log.back(), msg::kSuccess);
    EXPECT_EQ(rig.bootloader().flash(), flashImage(text));
}

// The encrypted file must be exactly the header block and the blocks of the
// length it states: a shorter one lost its end, a longer one is not the file
// that was made.
struct SizeCase {
    const char* name;
    void (*damage)(const std::filesystem::path& sfw, std::size_t plainLength);
    std::string line;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

Lines tenLines() { return recordsText(8); }

std::size_t plainLengthOf(const Lines& lines) { return joinLines(lines).size(); }

const SizeCase kSizeCases[] = {
    {"OneJunkBlockAppended", [](const auto& sfw, std::size_t) { appendBytes(sfw, 16, 'j'); },
     msg::kFileSizeMismatch},
    {"JunkBytesAppended", [](const auto& sfw, std::size_t) { appendBytes(sfw, 5, 'j'); }, msg::kFileSizeMismatch},
    // The header ends the text after line 3: the lines up to there are sound
    // and end a line, the rest of the file is left over.
    {"HeaderLengthEndsTheTextAfterLine3",
     [](const auto& sfw, std::size_t) {
         const Lines text = tenLines();
         setHeaderLength(sfw, static_cast<std::int32_t>(plainLengthOf(Lines(text.begin(), text.begin() + 4))));
     },
     msg::kFileSizeMismatch},
    // One block less: the size still covers the length in the header, the
    // body ends early, and what came before may well read as good lines.
    {"CutByOneBlock",
     [](const auto& sfw, std::size_t) { std::filesystem::resize_file(sfw, std::filesystem::file_size(sfw) - 16); },
     msg::kFileCutShort},
    {"CutBelowTheLength", [](const auto& sfw, std::size_t) { std::filesystem::resize_file(sfw, 32); },
     msg::kFileCutShort},
    {"CutWithinABlock",
     [](const auto& sfw, std::size_t) { std::filesystem::resize_file(sfw, std::filesystem::file_size(sfw) - 5); },
     msg::kFileCutShort},
    {"HeaderLengthBeyondTheFile",
     [](const auto& sfw, std::size_t length) { setHeaderLength(sfw, static_cast<std::int32_t>(length + 16)); },
     msg::kFileCutShort},
};

class FileSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FileSize, ThatDoesNotFitTheHeaderIsRefused) {
    FirmwareRig rig;
    rig.connect();
    const Lines text = tenLines();
    const std::string sfw = rig.offer(text);
    GetParam().damage(sfw, plainLengthOf(text));
    rig.update();
    expectRefusedBeforeWriting(rig, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(DamagedFile, FileSize, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The temporary folder on a full disk: the disk takes the first 4,096 bytes of
// the text and the rest is lost. Played by a decryption step that cuts its
// output there, once reporting the failed write and once, as a cipher that
// ignores write errors would, success.
struct DiskCase {
    const char* name;
    int reported;
    std::string line;
};

void PrintTo(const DiskCase& c, std::ostream* os) { *os << c.name; }

class FullDisk : public ::testing::TestWithParam<DiskCase> {};

TEST_P(FullDisk, TheTextIsNotWrittenToTheServo) {
    FirmwareRig rig;
    rig.connect();
    // Lines of 45 bytes with their CR LF, the identification line padded to
    // the same: the cut leaves 91 whole lines and the mark of the next record,
    // a line that sends nothing, so every line left reads as good.
    rig.offer(recordsText(1499, idLine(1, 2, "SRV850") + std::string(30, ' ')));
    const int reported = GetParam().reported;
    rig.controller.firmwareUpdate().setDecryptor(
        [reported](const std::string& source, const std::string& destination, const firmware::FirmwareKey& key,
                   crypto::DecFileDetails& details) {
            crypto::TXAes aes;
            aes.decryptFile(source, destination, key.data(), details);
            std::filesystem::resize_file(destination, 4096);
            return reported;
        });
    rig.update();
    expectRefusedBeforeWriting(rig, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(DamagedFile, FullDisk,
                         ::testing::Values(DiskCase{"WriteFailureReported", crypto::kDecWriteFailed,
                                                    msg::kTempFileFailed},
                                           DiskCase{"WriteFailureUnnoticed", crypto::kDecOk, msg::kFileCutShort}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
