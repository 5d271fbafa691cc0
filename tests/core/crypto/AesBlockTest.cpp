// Single blocks: the FIPS-197 example vectors through the component and the
// primitives, and the primitives' refusals.
#include <gtest/gtest.h>

#include "CryptoTestSupport.h"
#include "core/crypto/TXAes.h"

namespace servoprog::crypto {
namespace {

using testing::Bytes;
using testing::fromHex;

// One test vector as hex strings. The name also names the generated test instance.
struct BlockVector {
    const char* name;
    const char* key;
    const char* plain;
    const char* cipher;
};

// FIPS-197 appendix C (C.1 to C.3) and the worked example of appendix B.
const BlockVector kVectors[] = {
    {"C1_128", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"C2_192", "000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
     "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"C3_256", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    {"B_128", "2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
     "3925841d02dc09fbdc118597196a0b32"},
};

// Each instance decodes its vector and sets the component's key length to the key's byte count
// (16, 24 or 32). The assertion stops the instance if that length was not accepted.
class BlockVectors : public ::testing::TestWithParam<BlockVector> {
protected:
    void SetUp() override {
        key = fromHex(GetParam().key);
        plain = fromHex(GetParam().plain);
        cipher = fromHex(GetParam().cipher);
        aes.setKeyLength(static_cast<int>(key.size()));
        ASSERT_EQ(aes.keyLength(), static_cast<int>(key.size()));
    }
    TXAes aes;
    Bytes key, plain, cipher;
};

TEST_P(BlockVectors, EncryptsToTheStandardCipherText) {
    // One block of output: 16 bytes, whatever the key length.
    Bytes out(16);
    ASSERT_TRUE(aes.encryptBlock(plain.data(), out.data(), key.data()));
    EXPECT_EQ(out, cipher);
}

TEST_P(BlockVectors, DecryptsToTheStandardPlainText) {
    Bytes out(16);
    ASSERT_TRUE(aes.decryptBlock(cipher.data(), out.data(), key.data()));
    EXPECT_EQ(out, plain);
}

// Input and output are the same buffer, so the block functions must not overwrite input they still
// need.
TEST_P(BlockVectors, WorksInPlace) {
    Bytes block = plain;
    ASSERT_TRUE(aes.encryptBlock(block.data(), block.data(), key.data()));
    EXPECT_EQ(block, cipher);
    ASSERT_TRUE(aes.decryptBlock(block.data(), block.data(), key.data()));
    EXPECT_EQ(block, plain);
}

// Key setup goes straight through the static primitives, each direction with its own context. The
// two schedules carry different block_mode values, and the direction test below shows each block
// function refuses a context set up for the other.
TEST_P(BlockVectors, PrimitivesSetRoundCountAndMode) {
    aes_ctx enc{};
    aes_ctx dec{};
    ASSERT_EQ(TXAes::aes_enc_key(key.data(), static_cast<unsigned>(key.size()), enc), 1);
    ASSERT_EQ(TXAes::aes_dec_key(key.data(), static_cast<unsigned>(key.size()), dec), 1);
    // The AES round count follows the key length: 16 bytes give 10 rounds, 24 give 12 and 32 give
    // 14.
    const std::uint32_t rounds = key.size() == 16 ? 10 : key.size() == 24 ? 12 : 14;
    EXPECT_EQ(enc.round_count, rounds);
    EXPECT_EQ(dec.round_count, rounds);
    EXPECT_EQ(enc.block_mode, 17u);
    EXPECT_EQ(dec.block_mode, 18u);

    Bytes out(16);
    EXPECT_EQ(TXAes::aes_enc_blk(plain.data(), out.data(), enc), 1);
    EXPECT_EQ(out, cipher);
    EXPECT_EQ(TXAes::aes_dec_blk(cipher.data(), out.data(), dec), 1);
    EXPECT_EQ(out, plain);
}

// A context of the wrong direction makes the call return 0 and leaves the output's 0xAA filler
// untouched.
TEST_P(BlockVectors, BlockFunctionsRefuseTheOtherDirection) {
    aes_ctx enc{};
    aes_ctx dec{};
    TXAes::aes_enc_key(key.data(), static_cast<unsigned>(key.size()), enc);
    TXAes::aes_dec_key(key.data(), static_cast<unsigned>(key.size()), dec);
    Bytes out(16, 0xAA);
    EXPECT_EQ(TXAes::aes_enc_blk(plain.data(), out.data(), dec), 0);
    EXPECT_EQ(TXAes::aes_dec_blk(cipher.data(), out.data(), enc), 0);
    EXPECT_EQ(out, Bytes(16, 0xAA));
}

// The suite names come from each vector's name, as in
// Fips197/BlockVectors.EncryptsToTheStandardCipherText/C1_128.
INSTANTIATE_TEST_SUITE_P(Fips197, BlockVectors, ::testing::ValuesIn(kVectors),
                         [](const auto& info) { return std::string(info.param.name); });

// Lengths are in bytes, so the bit counts 128, 192 and 256 are refused, as are lengths just off
// 16, 24 and 32. round_count starts at 99 so the test can see a refused setup reset it to 0, while
// block_mode is still set to the call's direction.
TEST(AesPrimitives, RejectUnsupportedKeyLengths) {
    const Bytes key(32, 0x11);
    for (unsigned length : {0u, 8u, 15u, 20u, 31u, 33u, 128u, 192u, 256u}) {
        SCOPED_TRACE(length);
        aes_ctx ctx{};
        ctx.round_count = 99;
        EXPECT_EQ(TXAes::aes_enc_key(key.data(), length, ctx), 0);
        EXPECT_EQ(ctx.round_count, 0u);
        EXPECT_EQ(ctx.block_mode, 17u);
        EXPECT_EQ(TXAes::aes_dec_key(key.data(), length, ctx), 0);
        EXPECT_EQ(ctx.round_count, 0u);
        EXPECT_EQ(ctx.block_mode, 18u);
    }
}

// With a 20-byte key both setups fail and leave round_count at 0. The block functions then return
// 0 and write nothing.
TEST(AesPrimitives, BlockFunctionsRefuseAContextWithoutKey) {
    const Bytes key(20, 0x11);
    const Bytes in(16, 0x22);
    Bytes out(16, 0xAA);
    aes_ctx enc{};
    aes_ctx dec{};
    TXAes::aes_enc_key(key.data(), 20, enc);
    TXAes::aes_dec_key(key.data(), 20, dec);
    EXPECT_EQ(TXAes::aes_enc_blk(in.data(), out.data(), enc), 0);
    EXPECT_EQ(TXAes::aes_dec_blk(in.data(), out.data(), dec), 0);
    EXPECT_EQ(out, Bytes(16, 0xAA));
}

}  // namespace
}  // namespace servoprog::crypto
