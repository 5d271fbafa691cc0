// The component against OpenSSL on seeded random keys, vectors and buffers,
// ECB (block by block) and CBC, for all three key lengths and both directions.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <random>

#include "CryptoTestSupport.h"
#include "core/crypto/TXAes.h"

namespace servoprog::crypto {
namespace {

using testing::Bytes;
using testing::randomBytes;

// Maps the key length in bytes to the matching OpenSSL AES cipher; any length other than 16 or 24
// falls to AES-256, which covers the 32 used here.
const EVP_CIPHER* opensslCipher(std::size_t keyLength, bool cbc) {
    switch (keyLength) {
    case 16: return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
    case 24: return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
    default: return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
    }
}

// Runs OpenSSL as the reference, in one update and a final call over the whole input.
Bytes openssl(bool encrypt, bool cbc, const Bytes& key, const Bytes& iv, const Bytes& in) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    EXPECT_EQ(EVP_CipherInit_ex(ctx.get(), opensslCipher(key.size(), cbc), nullptr, key.data(),
                                cbc ? iv.data() : nullptr, encrypt ? 1 : 0),
              1);
    // With padding off, the output is exactly as long as the input, which is always whole 16-byte
    // blocks here; this matches the component's raw block output.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    // One spare block of room for the final call, which writes nothing here because padding is
    // off.
    Bytes out(in.size() + 16);
    int written = 0;
    int tail = 0;
    EXPECT_EQ(EVP_CipherUpdate(ctx.get(), out.data(), &written, in.data(), static_cast<int>(in.size())), 1);
    EXPECT_EQ(EVP_CipherFinal_ex(ctx.get(), out.data() + written, &tail), 1);
    // Trims the buffer to the bytes OpenSSL actually wrote.
    out.resize(static_cast<std::size_t>(written + tail));
    return out;
}

class OpenSslCrossCheck : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { aes.setKeyLength(GetParam()); }

    // Runs `check` on 40 seeded cases of one to 64 blocks.
    template <typename Check>
    void forRandomCases(Check check) {
        // The seed depends on the key length, so each instantiation gets its own fixed sequence
        // and a failing round repeats on rerun.
        std::mt19937 rng(0x5EED0000u + static_cast<unsigned>(GetParam()));
        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE(round);
            const Bytes key = randomBytes(rng, static_cast<std::size_t>(GetParam()));
            const Bytes iv = randomBytes(rng, 16);
            // rng() % 64 is 0 to 63, so the data is 1 to 64 blocks (16 to 1024 bytes).
            const Bytes data = randomBytes(rng, 16 * (1 + rng() % 64));
            check(key, iv, data);
        }
    }

    TXAes aes;
};

TEST_P(OpenSslCrossCheck, EcbBothDirections) {
    forRandomCases([&](const Bytes& key, const Bytes&, const Bytes& data) {
        Bytes enc(data.size());
        Bytes dec(data.size());
        // ECB is checked block by block with the same key each time; the random data also serves
        // as ciphertext for the decrypt direction.
        for (std::size_t at = 0; at < data.size(); at += 16) {
            ASSERT_TRUE(aes.encryptBlock(data.data() + at, enc.data() + at, key.data()));
            ASSERT_TRUE(aes.decryptBlock(data.data() + at, dec.data() + at, key.data()));
        }
        // ECB takes no vector, so an empty iv is passed and openssl() hands OpenSSL a null
        // pointer.
        EXPECT_EQ(enc, openssl(true, false, key, {}, data));
        EXPECT_EQ(dec, openssl(false, false, key, {}, data));
    });
}

TEST_P(OpenSslCrossCheck, CbcBothDirections) {
    forRandomCases([&](const Bytes& key, const Bytes& iv, const Bytes& data) {
        const auto length = static_cast<unsigned>(data.size());
        Bytes enc(data.size());
        Bytes dec(data.size());
        // Both directions use the same random data and vector; CBC chains across the whole buffer,
        // so only the full outputs are compared.
        ASSERT_TRUE(aes.encryptBuffer(data.data(), length, enc.data(), key.data(), iv.data()));
        ASSERT_TRUE(aes.decryptBuffer(data.data(), length, dec.data(), key.data(), iv.data()));
        EXPECT_EQ(enc, openssl(true, true, key, iv, data));
        EXPECT_EQ(dec, openssl(false, true, key, iv, data));
    });
}

// Names the instances Key16, Key24 and Key32.
INSTANTIATE_TEST_SUITE_P(KeyLengths, OpenSslCrossCheck, ::testing::Values(16, 24, 32),
                         [](const auto& info) { return "Key" + std::to_string(info.param); });

}  // namespace
}  // namespace servoprog::crypto
