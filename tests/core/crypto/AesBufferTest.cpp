// CBC buffers: length checks, a known CBC result, in-place use and the
// caller's vector left alone.
#include <gtest/gtest.h>

#include "CryptoTestSupport.h"
#include "core/crypto/TXAes.h"

namespace servoprog::crypto {
namespace {

using testing::Bytes;
using testing::fromHex;

// NIST SP 800-38A, F.2.1 (CBC-AES128), first two blocks.
const Bytes kKey = fromHex("2b7e151628aed2a6abf7158809cf4f3c");
// The IV lives in its own vector so the in-place test can copy it and check afterwards that the
// buffer calls did not change it.
const Bytes kIv = fromHex("000102030405060708090a0b0c0d0e0f");
const Bytes kPlain = fromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
const Bytes kCipher = fromHex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");

// A length must be a whole number of 16-byte blocks, and 0 is refused too. The output is
// pre-filled with 0xEE, so any byte written before the refusal would show.
TEST(AesBuffer, RejectsLengthsThatAreNotWholeBlocks) {
    TXAes aes;
    const Bytes in(64, 0x5A);
    for (unsigned length : {0u, 1u, 15u, 17u, 33u, 63u}) {
        SCOPED_TRACE(length);
        Bytes out(64, 0xEE);
        EXPECT_FALSE(aes.encryptBuffer(in.data(), length, out.data(), kKey.data(), kIv.data()));
        EXPECT_FALSE(aes.decryptBuffer(in.data(), length, out.data(), kKey.data(), kIv.data()));
        EXPECT_EQ(out, Bytes(64, 0xEE)) << "nothing may be written";
    }
}

// Two blocks test the chaining: the second cipher block depends on the first one, not only on the
// IV.
TEST(AesBuffer, TwoBlocksGiveTheStandardCbcResultAndBack) {
    TXAes aes;
    Bytes enc(32);
    Bytes dec(32);
    ASSERT_TRUE(aes.encryptBuffer(kPlain.data(), 32, enc.data(), kKey.data(), kIv.data()));
    EXPECT_EQ(enc, kCipher);
    ASSERT_TRUE(aes.decryptBuffer(enc.data(), 32, dec.data(), kKey.data(), kIv.data()));
    EXPECT_EQ(dec, kPlain);
}

// iv.data() is a writable pointer, so checking iv after each call shows the buffer functions do
// not advance the caller's IV.
TEST(AesBuffer, WorksInPlaceAndKeepsTheCallersVector) {
    TXAes aes;
    Bytes iv = kIv;
    Bytes buffer = kPlain;
    ASSERT_TRUE(aes.encryptBuffer(buffer.data(), 32, buffer.data(), kKey.data(), iv.data()));
    EXPECT_EQ(buffer, kCipher);
    EXPECT_EQ(iv, kIv);
    ASSERT_TRUE(aes.decryptBuffer(buffer.data(), 32, buffer.data(), kKey.data(), iv.data()));
    EXPECT_EQ(buffer, kPlain);
    EXPECT_EQ(iv, kIv);
}

}  // namespace
}  // namespace servoprog::crypto
