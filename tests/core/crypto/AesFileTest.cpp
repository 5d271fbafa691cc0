// The encrypted file layout: round trips, the header block, and every failure
// code of decryption.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "CryptoTestSupport.h"
#include "core/crypto/TXAes.h"
#include "servoprog/BuildSettings.h"

namespace servoprog::crypto {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::readFile;
using testing::writeFile;

// Byte i is i*7+3 cut to 8 bits: i=1 gives 10, and i=37 gives 262, which wraps to 6. So contents
// vary and a shifted or dropped block shows.
Bytes patterned(std::size_t count) {
    Bytes out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return out;
}

// A 16-byte header, then the plain text rounded up to whole blocks: 17 bytes give 16 + 32 = 48,
// and 0 bytes give the header alone, 16.
std::size_t encryptedSize(std::size_t plain) { return 16 + 16 * ((plain + 15) / 16); }

// Each test works in its own scratch folder with a fixed 16-byte key. Tests that need another key
// length change both key and aes.
class AesFile : public testing::ScratchDir {
protected:
    // Writes `plain`, encrypts it to "enc.sfw" and returns that path.
    std::string encrypt(const Bytes& plain) {
        // The file names are fixed, so each call replaces the previous plain text and encrypted
        // file.
        writeFile(path("plain.bin"), plain);
        EXPECT_TRUE(aes.encryptFile(path("plain.bin"), path("enc.sfw"), key.data()));
        return path("enc.sfw");
    }
    void cutTo(const std::string& file, std::size_t size) { fs::resize_file(file, size); }

    TXAes aes;
    Bytes key = testing::fromHex("6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b");
};

class AesFileSizes : public AesFile, public ::testing::WithParamInterface<std::size_t> {};

// The encrypted size is checked before decrypting, so a size formula that is wrong fails even when
// the round trip works.
TEST_P(AesFileSizes, RoundTripsAndPadsToWholeBlocks) {
    const Bytes plain = patterned(GetParam());
    const std::string enc = encrypt(plain);
    EXPECT_EQ(fs::file_size(enc), encryptedSize(plain.size()));
    ASSERT_EQ(aes.decryptFile(enc, path("dec.bin"), key.data()), kDecOk);
    EXPECT_EQ(readFile(path("dec.bin")), plain);
}

INSTANTIATE_TEST_SUITE_P(Lengths, AesFileSizes,
                         // The body moves in chunks of 64 KiB: sizes on both sides of a chunk's end.
                         ::testing::Values(0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 1000u, 4096u, 65535u, 65536u,
                                           65537u, 200000u));

// Both setKeyLength and key change before encrypting, as encrypt() reads the fixture's key member.
TEST_F(AesFile, RoundTripsWithLongerKeys) {
    for (int length : {24, 32}) {
        SCOPED_TRACE(length);
        aes.setKeyLength(length);
        key = patterned(static_cast<std::size_t>(length));
        const Bytes plain = patterned(100);
        const std::string enc = encrypt(plain);
        ASSERT_EQ(aes.decryptFile(enc, path("dec.bin"), key.data()), kDecOk);
        EXPECT_EQ(readFile(path("dec.bin")), plain);
    }
}

// For 17 bytes the file is 48 bytes. The header is decrypted as a single block without chaining,
// and its first four bytes hold the length least significant first. The body is CBC with an
// all-zero IV, independent of the header's cipher block.
TEST_F(AesFile, HeaderHoldsTheLengthAndFillerAndTheBodyIsZeroVectorCbc) {
    const Bytes plain = patterned(17);
    const Bytes enc = readFile(encrypt(plain));
    ASSERT_EQ(enc.size(), 48u);

    Bytes header(16);
    ASSERT_TRUE(aes.decryptBlock(enc.data(), header.data(), key.data()));
    EXPECT_EQ(Bytes(header.begin(), header.begin() + 4), (Bytes{17, 0, 0, 0}));
    EXPECT_EQ(Bytes(header.begin() + 4, header.end()), Bytes(12, servoprog::build::kAesFillerByte));

    const Bytes zeroIv(16, 0);
    Bytes body(32);
    ASSERT_TRUE(aes.decryptBuffer(enc.data() + 16, 32, body.data(), key.data(), zeroIv.data()));
    Bytes padded = plain;
    // The last body block is filled with zero bytes up to 32.
    padded.resize(32, 0);
    EXPECT_EQ(body, padded);
}

// An empty plain text gives a header with no body. decryptFile must also empty a destination that
// already held 5 bytes.
TEST_F(AesFile, EmptyFileIsTheHeaderAlone) {
    const std::string enc = encrypt({});
    EXPECT_EQ(fs::file_size(enc), 16u);
    writeFile(path("dec.bin"), patterned(5));  // replaced by the empty plain text
    EXPECT_EQ(aes.decryptFile(enc, path("dec.bin"), key.data()), kDecOk);
    EXPECT_TRUE(fs::exists(path("dec.bin")));
    EXPECT_EQ(fs::file_size(path("dec.bin")), 0u);
}

// With another key the header decrypts to bytes that fail the check. The destination still ends up
// existing and empty, not absent.
TEST_F(AesFile, WrongKeyFailsTheHeaderCheckAndLeavesAnEmptyDestination) {
    const std::string enc = encrypt(patterned(100));
    const Bytes otherKey = patterned(16);
    EXPECT_EQ(aes.decryptFile(enc, path("dec.bin"), otherKey.data()), kDecBadHeader);
    ASSERT_TRUE(fs::exists(path("dec.bin")));
    EXPECT_EQ(fs::file_size(path("dec.bin")), 0u);
}

// Ten bytes are not even one header block.
TEST_F(AesFile, FileShorterThanAHeaderFailsTheHeaderCheck) {
    writeFile(path("short.sfw"), patterned(10));
    EXPECT_EQ(aes.decryptFile(path("short.sfw"), path("dec.bin"), key.data()), kDecBadHeader);
}

// The filler is right, so only the length can be refused. The second block is zeros, so the file
// is block-aligned.
TEST_F(AesFile, NegativeLengthInAHeaderIsRefused) {
    Bytes header(16, servoprog::build::kAesFillerByte);
    header[0] = 0xFB;  // -5
    header[1] = header[2] = header[3] = 0xFF;
    Bytes file(32, 0);
    ASSERT_TRUE(aes.encryptBlock(header.data(), file.data(), key.data()));
    writeFile(path("neg.sfw"), file);
    EXPECT_EQ(aes.decryptFile(path("neg.sfw"), path("dec.bin"), key.data()), kDecBadHeader);
    EXPECT_EQ(fs::file_size(path("dec.bin")), 0u);
}

// plainBytesKept is how many leading bytes of the plain text dec.bin must hold after the call.
struct CutCase {
    const char* name;
    std::size_t plainSize;
    std::size_t cutTo;
    int result;
    std::size_t plainBytesKept;
};

class AesFileCuts : public AesFile, public ::testing::WithParamInterface<CutCase> {};

// In the table, a file one block short of what the header length needs is reported as truncated,
// and all its whole blocks are written: 40 bytes need 48 body bytes, and cutting to 48 leaves 32,
// so 32 are kept. Any other shortfall, or a size that is not whole blocks, is a size mismatch that
// writes nothing.
TEST_P(AesFileCuts, ReportTheDocumentedResult) {
    const auto& c = GetParam();
    const Bytes plain = patterned(c.plainSize);
    const std::string enc = encrypt(plain);
    cutTo(enc, c.cutTo);
    EXPECT_EQ(aes.decryptFile(enc, path("dec.bin"), key.data()), c.result);
    EXPECT_EQ(readFile(path("dec.bin")), Bytes(plain.begin(), plain.begin() + static_cast<long>(c.plainBytesKept)));
}

// A 40-byte plain text makes 16 + 48 = 64 bytes.
INSTANTIATE_TEST_SUITE_P(
    Files, AesFileCuts,
    ::testing::Values(CutCase{"NotWholeBlocks", 40, 60, kDecSizeMismatch, 0},
                      CutCase{"OneByteOff", 40, 63, kDecSizeMismatch, 0},
                      CutCase{"BlocksCutBelowLength", 40, 32, kDecSizeMismatch, 0},
                      CutCase{"BlocksCutNotBelowLength", 40, 48, kDecTruncated, 32},
                      CutCase{"HeaderOnly", 17, 16, kDecSizeMismatch, 0},
                      CutCase{"LastBlockMissing", 17, 32, kDecTruncated, 16},
                      // Past the first 64 KiB chunk: all blocks but the last are kept.
                      CutCase{"LastBlockMissingInALaterChunk", 100000, 100000, kDecTruncated, 99984}),
    [](const auto& info) { return std::string(info.param.name); });

// 32 bytes of 0x99 are added after the body. The header's length of 20 needs two blocks, so
// decryption stops there and the extra bytes never reach the output.
TEST_F(AesFile, BlocksBeyondTheLengthAreNotRead) {
    const Bytes plain = patterned(20);
    const std::string enc = encrypt(plain);
    Bytes bytes = readFile(enc);
    bytes.insert(bytes.end(), 32, 0x99);
    writeFile(enc, bytes);
    EXPECT_EQ(aes.decryptFile(enc, path("dec.bin"), key.data()), kDecOk);
    EXPECT_EQ(readFile(path("dec.bin")), plain);
}

// The header check looks at filler bytes 4 and 5 only: files in the field may
// carry anything in bytes 6 to 15.
class AesFileHeaderByte : public AesFile, public ::testing::WithParamInterface<std::size_t> {};

// A real file's header block is replaced by one rebuilt with length 20, so the body stays valid.
// XOR with 1 makes sure the chosen byte differs from the filler.
TEST_P(AesFileHeaderByte, OnlyBytesFourAndFiveMustHoldTheFiller) {
    const Bytes plain = patterned(20);
    Bytes file = readFile(encrypt(plain));
    Bytes header(16, servoprog::build::kAesFillerByte);
    header[0] = 20;
    header[1] = header[2] = header[3] = 0;
    header[GetParam()] = static_cast<std::uint8_t>(servoprog::build::kAesFillerByte ^ 0x01);
    ASSERT_TRUE(aes.encryptBlock(header.data(), file.data(), key.data()));
    writeFile(path("enc.sfw"), file);

    // Only positions 4 and 5 are checked. A change there must fail the header check with an empty
    // output, and a change at any other tested position must decrypt normally.
    const bool checked = GetParam() == 4 || GetParam() == 5;
    EXPECT_EQ(aes.decryptFile(path("enc.sfw"), path("dec.bin"), key.data()), checked ? kDecBadHeader : kDecOk);
    EXPECT_EQ(readFile(path("dec.bin")), checked ? Bytes{} : plain);
}

// Positions 6, 7, 11 and 15 stand for the unchecked range.
INSTANTIATE_TEST_SUITE_P(Bytes, AesFileHeaderByte, ::testing::Values(4u, 5u, 6u, 7u, 11u, 15u));

// Once the header passes, details carry the header's length and the source file's size, even when
// the result is kTruncated: a file cut to 48 still reports 40. A failed header check sets
// plainLength to -1.
TEST_F(AesFile, DetailsGiveTheLengthAndTheSizeOnceTheHeaderChecksOut) {
    const std::string enc = encrypt(patterned(40));
    DecFileDetails details;
    EXPECT_EQ(aes.decryptFile(enc, path("dec.bin"), key.data(), details), kDecOk);
    EXPECT_EQ(details.plainLength, 40);
    EXPECT_EQ(details.sourceSize, 64);

    cutTo(enc, 48);
    EXPECT_EQ(aes.decryptFile(enc, path("dec.bin"), key.data(), details), kDecTruncated);
    EXPECT_EQ(details.plainLength, 40);
    EXPECT_EQ(details.sourceSize, 48);

    EXPECT_EQ(aes.decryptFile(enc, path("dec.bin"), patterned(16).data(), details), kDecBadHeader);
    EXPECT_EQ(details.plainLength, -1);
}

#ifdef __linux__
// /dev/full takes nothing: every write fails as on a full disk. A short text
// fails only when the stream's buffer is flushed at the close, a long one
// already while it is written.
TEST_F(AesFile, AWriteThatFailsIsReported) {
    // The test is skipped where the system has no such device.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // 20 bytes fit in the stream's buffer and fail at the close. 100000 bytes fail while being
    // written. Both must give kDecWriteFailed.
    for (std::size_t size : {20u, 100000u}) {
        SCOPED_TRACE(size);
        const std::string enc = encrypt(patterned(size));
        EXPECT_EQ(aes.decryptFile(enc, "/dev/full", key.data()), kDecWriteFailed);
    }
}
#endif

// When the source cannot be opened, neither call creates a destination.
TEST_F(AesFile, UnopenableFilesAreReportedAndNoDestinationIsCreated) {
    EXPECT_FALSE(aes.encryptFile(path("missing.bin"), path("enc.sfw"), key.data()));
    EXPECT_FALSE(fs::exists(path("enc.sfw")));
    EXPECT_EQ(aes.decryptFile(path("missing.sfw"), path("dec.bin"), key.data()), kDecCannotOpen);
    EXPECT_FALSE(fs::exists(path("dec.bin")));

    const std::string enc = encrypt(patterned(5));
    // A destination inside a folder that does not exist is refused, for encryption as well as
    // decryption.
    EXPECT_FALSE(aes.encryptFile(path("plain.bin"), path("no-such-dir/enc.sfw"), key.data()));
    EXPECT_EQ(aes.decryptFile(enc, path("no-such-dir/dec.bin"), key.data()), kDecCannotOpen);
}

// A destination that is the source itself is refused, and both files keep their exact bytes.
TEST_F(AesFile, SameSourceAndDestinationIsRefusedWithoutTouchingTheFile) {
    const Bytes plain = patterned(50);
    const std::string enc = encrypt(plain);
    const Bytes encrypted = readFile(enc);
    EXPECT_FALSE(aes.encryptFile(path("plain.bin"), path("plain.bin"), key.data()));
    EXPECT_EQ(readFile(path("plain.bin")), plain);
    EXPECT_EQ(aes.decryptFile(enc, enc, key.data()), kDecCannotOpen);
    EXPECT_EQ(readFile(enc), encrypted);
}

// The stream is left at byte 10. streamSize must give the whole size, 77, and put the position
// back where it was.
TEST_F(AesFile, GetFileSizeKeepsThePosition) {
    writeFile(path("data.bin"), patterned(77));
    std::FILE* file = std::fopen(path("data.bin").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fseek(file, 10, SEEK_SET), 0);
    EXPECT_EQ(aes.streamSize(file), 77);
    EXPECT_EQ(std::ftell(file), 10);
    std::fclose(file);
}

}  // namespace
}  // namespace servoprog::crypto
