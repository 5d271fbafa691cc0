// Decoding a *.sfw file through the private temporary folder.
#include <gtest/gtest.h>

#include "FirmwareRig.h"
#include "core/crypto/TXAes.h"
#include "core/firmware/FirmwareDecoder.h"
#include "core/firmware/PrivateTempDir.h"

using namespace servoprog;
using namespace servoprog::firmware;
using namespace servoprog::testing;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A PrivateTempDir is made inside the given parent, creates its files there, and on destruction
// removes itself and everything in it.
TEST(PrivateTempDir, IsMadeForTheUserAloneAndRemovedWithItsFiles) {
    ScratchFolder scratch;
    fs::path made;
    {
        PrivateTempDir dir(scratch.tempParent());
        ASSERT_TRUE(dir.ok());
        made = dir.path();
        EXPECT_EQ(made.parent_path(), scratch.tempParent());
        const auto file = dir.createPrivateFile(kDecryptedFileName);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->filename(), kDecryptedFileName);
        EXPECT_TRUE(fs::is_regular_file(*file));
        EXPECT_EQ(fs::file_size(*file), 0u);
#ifndef _WIN32
        // On POSIX systems the folder is owner-only (0700) and the file is owner read/write only
        // (0600).
        EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all);
        EXPECT_EQ(fs::status(*file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
#endif
        // The name is taken now: a second file of that name (or a planted link) is refused.
        EXPECT_FALSE(dir.createPrivateFile(kDecryptedFileName));
        // Two folders never share a name.
        PrivateTempDir other(scratch.tempParent());
        EXPECT_NE(other.path(), made);
    }
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(scratch.tempParentEmpty());
}

#ifndef _WIN32
TEST(PrivateTempDir, NeverWritesThroughALinkOfThatName) {
    ScratchFolder scratch;
    PrivateTempDir dir(scratch.tempParent());
    const auto target = scratch.path() / "victim";
    writeText(target, "keep");
    // A symbolic link to a file outside is planted under the name the decoder will use.
    fs::create_symlink(target, dir.path() / kDecryptedFileName);
    EXPECT_FALSE(dir.createPrivateFile(kDecryptedFileName));
    std::ifstream in(target);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    // The link's target is left untouched: creation fails instead of following the link.
    EXPECT_EQ(content, "keep");
}
#endif

TEST(PrivateTempDir, FailsCleanlyWhereNoFolderCanBeMade) {
    ScratchFolder scratch;
    // The parent is missing two levels deep, so no folder is made, ok() is false and no file can
    // be created.
    PrivateTempDir dir(scratch.path() / "missing" / "deeper");
    EXPECT_FALSE(dir.ok());
    EXPECT_FALSE(dir.createPrivateFile(kDecryptedFileName));
}

TEST(Decoder, GivesTheTextsLinesAndLeavesNothingBehind) {
    ScratchFolder scratch;
    // An empty line sits among the records; it comes back in the lines exactly as written.
    const Lines text{idLine(1, 2, "SRV850"), "$0010", dataRecord(0x10, sampleData(0x10)), "", endOfFileRecord()};
    packFirmware(scratch.path() / "a.sfw", joinLines(text));
    const auto decoded = decodeFirmwareFile((scratch.path() / "a.sfw").string(), defaultFirmwareKey(),
                                            scratch.tempParent());
    EXPECT_EQ(decoded.outcome, DecodeOutcome::Decoded);
    EXPECT_EQ(decoded.decryptResult, crypto::kDecOk);
    EXPECT_EQ(decoded.lines, text);
    // The decrypted temporary file does not outlive the call.
    EXPECT_TRUE(scratch.tempParentEmpty());
}

TEST(Decoder, Outcomes) {
    ScratchFolder scratch;
    const auto sfw = scratch.path() / "a.sfw";
    packFirmware(sfw, joinLines({idLine(1, 2, "SRV850"), dataRecord(0x10, sampleData(0x10))}));

    FirmwareKey other{};
    auto wrongKey = decodeFirmwareFile(sfw.string(), other, scratch.tempParent());
    // With another key the result is still Decoded but gives no lines, so a wrong key is not an
    // outcome of its own.
    EXPECT_EQ(wrongKey.outcome, DecodeOutcome::Decoded);
    EXPECT_TRUE(wrongKey.lines.empty());

    auto missing = decodeFirmwareFile((scratch.path() / "nope.sfw").string(), defaultFirmwareKey(),
                                      scratch.tempParent());
    EXPECT_EQ(missing.outcome, DecodeOutcome::CannotOpen);

    // Dropping the last 16-byte block makes the file shorter than its header says: CutShort, and
    // the decryptor reports kDecTruncated.
    fs::resize_file(sfw, fs::file_size(sfw) - 16);
    auto cut = decodeFirmwareFile(sfw.string(), defaultFirmwareKey(), scratch.tempParent());
    EXPECT_EQ(cut.outcome, DecodeOutcome::CutShort);
    EXPECT_EQ(cut.decryptResult, crypto::kDecTruncated);

    // A missing parent folder is reported as NoPrivateFolder, and nothing is left behind.
    auto noFolder = decodeFirmwareFile(sfw.string(), defaultFirmwareKey(), scratch.path() / "missing");
    EXPECT_EQ(noFolder.outcome, DecodeOutcome::NoPrivateFolder);
    EXPECT_TRUE(scratch.tempParentEmpty());
}

// A file that could hold more text than any firmware is refused before a
// byte of it is decrypted; one at the bound is decrypted (and judged) as usual.
TEST(Decoder, AFileLargerThanAnyFirmwareIsNotDecrypted) {
    ScratchFolder scratch;
    const auto sfw = scratch.path() / "big.sfw";
    // encryptedFileSize(kMaxFirmwareTextSize) is the largest file accepted; one block more is
    // refused as TooLarge.
    const auto atBound = static_cast<std::uintmax_t>(crypto::encryptedFileSize(kMaxFirmwareTextSize));
    for (const auto& [size, decrypted] : {std::pair{atBound + 16, false}, std::pair{atBound, true}}) {
        SCOPED_TRACE(size);
        packFirmware(sfw, joinLines({idLine(1, 2, "SRV850"), endOfFileRecord()}));
        fs::resize_file(sfw, size);  // sparse: no disk is filled
        bool called = false;
        // The spy records whether decryption was reached and reports success without writing any
        // text, so even the accepted size gives no lines.
        const Decryptor spy = [&called](const std::string&, const std::string&, const FirmwareKey&,
                                        crypto::DecFileDetails&) {
            called = true;
            return crypto::kDecOk;
        };
        const auto decoded = decodeFirmwareFile(sfw.string(), defaultFirmwareKey(), scratch.tempParent(), spy);
        EXPECT_EQ(called, decrypted);
        EXPECT_EQ(decoded.outcome == DecodeOutcome::TooLarge, !decrypted);
        EXPECT_TRUE(decoded.lines.empty());
        EXPECT_TRUE(scratch.tempParentEmpty());
    }
}

// The file must be the header block and exactly the blocks of its length.
TEST(Decoder, AFileThatDoesNotFitItsHeaderGivesNoLines) {
    ScratchFolder scratch;
    const auto sfw = scratch.path() / "a.sfw";
    const std::string text = joinLines({idLine(1, 2, "SRV850"), dataRecord(0x10, sampleData(0x10)), endOfFileRecord()});
    const struct {
        std::uintmax_t size;
        DecodeOutcome outcome;
    } cases[] = {
        {16 + 16 * ((text.size() + 15) / 16) + 16, DecodeOutcome::SizeMismatch},  // one block too many
        {32, DecodeOutcome::CutShort},  // below the length: not a wrong key
        {16 + 16 * ((text.size() + 15) / 16) - 1, DecodeOutcome::CutShort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        packFirmware(sfw, text);
        fs::resize_file(sfw, c.size);
        const auto decoded = decodeFirmwareFile(sfw.string(), defaultFirmwareKey(), scratch.tempParent());
        EXPECT_EQ(decoded.outcome, c.outcome);
        EXPECT_TRUE(decoded.lines.empty());
        EXPECT_TRUE(scratch.tempParentEmpty());
    }
}

// The text read back must be exactly as long as the header says, and the
// write must have worked: a disk that fills up takes the first 4,096 bytes.
TEST(Decoder, ATextTheDiskCutShortGivesNoLines) {
    ScratchFolder scratch;
    const auto sfw = scratch.path() / "a.sfw";
    packFirmware(sfw, joinLines(recordsText(199)));
    for (int reported : {crypto::kDecOk, crypto::kDecWriteFailed}) {
        SCOPED_TRACE(reported);
        const Decryptor fullDisk = [reported](const std::string& source, const std::string& destination,
                                              const FirmwareKey& key, crypto::DecFileDetails& details) {
            // A real decryption runs first, then the output is cut to 4,096 bytes, as a full disk
            // would leave it.
            crypto::TXAes().decryptFile(source, destination, key.data(), details);
            fs::resize_file(destination, 4096);
            return reported;
        };
        const auto decoded = decodeFirmwareFile(sfw.string(), defaultFirmwareKey(), scratch.tempParent(), fullDisk);
        // A cut text reported as a success is caught by the length check (CutShort); a reported
        // write failure gives TempFileFailed.
        EXPECT_EQ(decoded.outcome,
                  reported == crypto::kDecOk ? DecodeOutcome::CutShort : DecodeOutcome::TempFileFailed);
        EXPECT_TRUE(decoded.lines.empty());
        EXPECT_TRUE(scratch.tempParentEmpty());
    }
}
