// CBC decryption of 1 MiB: the component beside OpenSSL's EVP aes-128-cbc
// (no padding) in the same run. Set OPENSSL_ia32cap=~0x200000200000000 to mask
// AES-NI and SSSE3 so OpenSSL runs its table-driven code, like ours.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "core/crypto/TXAes.h"

namespace {

// 1 MiB is 65,536 whole 16-byte AES blocks, so both decryptions take the buffer with no padding
// and no partial block.
constexpr std::size_t kBufferSize = 1 << 20;

struct Input {
    std::vector<std::uint8_t> key = std::vector<std::uint8_t>(16);
    std::vector<std::uint8_t> iv = std::vector<std::uint8_t>(16);
    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(kBufferSize);

    // The fixed seed gives every run and both benchmarks the same key, IV and data. Random data
    // decrypts like any other ciphertext, because with padding off nothing checks the plaintext.
    Input() {
        std::mt19937 rng(20240607u);
        for (auto& b : key) b = static_cast<std::uint8_t>(rng());
        for (auto& b : iv) b = static_cast<std::uint8_t>(rng());
        for (auto& b : data) b = static_cast<std::uint8_t>(rng());
    }
};

// The function-local static is built on the first call, outside any timed loop, and both
// benchmarks then share it.
const Input& input() {
    static const Input in;
    return in;
}

void recordOpenSslMask() {
    const char* mask = std::getenv("OPENSSL_ia32cap");
    benchmark::AddCustomContext("OPENSSL_ia32cap", mask ? mask : "(unset: OpenSSL may use AES-NI)");
}

void BM_TXAesDecBuf(benchmark::State& state) {
    const Input& in = input();
    // The output is a separate buffer, so the input stays the same ciphertext on every iteration.
    std::vector<std::uint8_t> out(kBufferSize);
    servoprog::crypto::TXAes aes;
    for (auto _ : state) {
        // The key and IV are passed on each call, so any key setup inside decryptBuffer falls
        // inside the timed loop, as it does for OpenSSL below.
        const bool ok = aes.decryptBuffer(in.data.data(), static_cast<unsigned>(kBufferSize), out.data(), in.key.data(),
                                      in.iv.data());
        // DoNotOptimize on the result and the output, then ClobberMemory, stops the compiler from
        // dropping a decryption whose output is never read.
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // The byte count lets the library report throughput, so the two benchmarks compare directly in
    // bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kBufferSize));
}
BENCHMARK(BM_TXAesDecBuf);

void BM_OpenSslAes128CbcDecrypt(benchmark::State& state) {
    const Input& in = input();
    // EVP asks for room for one block beyond the input in its output buffer, hence the extra 16
    // bytes.
    std::vector<std::uint8_t> out(kBufferSize + 16);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    for (auto _ : state) {
        // Keyed inside the loop, as the component keys in every call.
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, in.key.data(), in.iv.data());
        // With padding off, Final accepts the whole-block input without a padding check and writes
        // nothing, so tail stays 0.
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
        int written = 0;
        int tail = 0;
        EVP_DecryptUpdate(ctx.get(), out.data(), &written, in.data.data(), static_cast<int>(kBufferSize));
        EVP_DecryptFinal_ex(ctx.get(), out.data() + written, &tail);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kBufferSize));
}
BENCHMARK(BM_OpenSslAes128CbcDecrypt);

// The comma operator calls recordOpenSslMask while statics are initialised, before any benchmark
// runs, so the mask appears in the report's context.
const int kRecorded = (recordOpenSslMask(), 0);

}  // namespace
