// decryptFile over files from outside. The first input byte picks the case:
//
//   0  any file: the input's rest is the file, decoded with the build's key
//   1  a sound header over a fuzzed length: the header block is encrypted
//      here from the input's 32-bit length, then the input's body follows
//   2  the round trip: the input's rest is a plain text, encryptFile then
//      decryptFile must give it back
//   (bits 2-3 pick a key length of 16, 24 or 32 bytes; the key follows the
//   case byte in cases 1 and 2)
//
// Each result is held to the file layout: success only with the whole plain
// length written, the destination empty after a bad header or size, and
// whole blocks before a short one.
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzCheck.h"
#include "ScratchFolder.h"
#include "core/crypto/TXAes.h"
#include "servoprog/BuildSettings.h"

using namespace servoprog;
using fuzz::Bytes;
using fuzz::readFile;
using fuzz::writeFile;

namespace {

constexpr std::size_t kBlock = 16;

const fuzz::ScratchFolder& scratch() {
    static const fuzz::ScratchFolder folder;
    return folder;
}

// What the layout says the decoder must do with this file and key.
struct Expected {
    int result;
    Bytes plain;  // the destination's content
};

Expected expectedFor(const crypto::TXAes& aes, const Bytes& file, const std::uint8_t* key) {
    if (file.size() < kBlock) return {crypto::kDecBadHeader, {}};
    std::array<std::uint8_t, kBlock> header{};
    aes.decryptBlock(file.data(), header.data(), key);
    if (header[4] != build::kAesFillerByte || header[5] != build::kAesFillerByte) return {crypto::kDecBadHeader, {}};
    const auto length = static_cast<std::int32_t>(std::uint32_t{header[0]} | std::uint32_t{header[1]} << 8 |
                                                  std::uint32_t{header[2]} << 16 | std::uint32_t{header[3]} << 24);
    if (length < 0) return {crypto::kDecBadHeader, {}};
    if (file.size() < static_cast<std::size_t>(length) || file.size() % kBlock != 0)
        return {crypto::kDecSizeMismatch, {}};

    const std::size_t bodyBlocks = (file.size() - kBlock) / kBlock;
    const std::size_t wantedBlocks = (static_cast<std::size_t>(length) + kBlock - 1) / kBlock;
    const std::size_t blocks = std::min(bodyBlocks, wantedBlocks);
    Bytes plain(blocks * kBlock);
    const std::array<std::uint8_t, kBlock> zeroVector{};
    if (blocks > 0)
        aes.decryptBuffer(file.data() + kBlock, static_cast<unsigned>(plain.size()), plain.data(), key, zeroVector.data());
    if (blocks < wantedBlocks) return {crypto::kDecTruncated, plain};
    plain.resize(static_cast<std::size_t>(length));
    return {crypto::kDecOk, plain};
}

Bytes soundHeader(const crypto::TXAes& aes, std::int32_t length, const std::uint8_t* key) {
    std::array<std::uint8_t, kBlock> plain;
    plain.fill(build::kAesFillerByte);
    const auto bits = static_cast<std::uint32_t>(length);
    for (std::size_t i = 0; i < 4; ++i) plain[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    Bytes header(kBlock);
    aes.encryptBlock(plain.data(), header.data(), key);
    return header;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::uint8_t choice = input.ConsumeIntegral<std::uint8_t>();
    const int mode = choice % 3;
    const int keyLength = 16 + 8 * ((choice >> 2) % 3);

    crypto::TXAes aes;
    aes.setKeyLength(keyLength);
    Bytes key(32, build::kFirmwareKeyByte);
    if (mode != 0) {
        const Bytes given = input.ConsumeBytes<std::uint8_t>(static_cast<std::size_t>(keyLength));
        std::copy(given.begin(), given.end(), key.begin());
    }

    const std::string source = (scratch() / "source").string();
    const std::string destination = (scratch() / "destination").string();

    if (mode == 2) {
        const Bytes plain = input.ConsumeRemainingBytes<std::uint8_t>();
        writeFile(source, plain);
        FUZZ_CHECK(aes.encryptFile(source, destination, key.data()), "a readable file encrypts");
        const Bytes encrypted = readFile(destination);
        FUZZ_CHECK(encrypted.size() == kBlock + (plain.size() + kBlock - 1) / kBlock * kBlock,
                   "the encrypted file is the header and whole blocks");
        writeFile(source, encrypted);
        FUZZ_CHECK(aes.decryptFile(source, destination, key.data()) == crypto::kDecOk, "an encrypted file decodes");
        FUZZ_CHECK(readFile(destination) == plain, "decoding gives the plain text back");
        return 0;
    }

    Bytes file;
    if (mode == 1) {
        file = soundHeader(aes, input.ConsumeIntegral<std::int32_t>(), key.data());
        const Bytes body = input.ConsumeRemainingBytes<std::uint8_t>();
        file.insert(file.end(), body.begin(), body.end());
    } else {
        file = input.ConsumeRemainingBytes<std::uint8_t>();
    }
    writeFile(source, file);

    const int result = aes.decryptFile(source, destination, key.data());
    const Expected expected = expectedFor(aes, file, key.data());
    FUZZ_CHECK(result == expected.result, "the result is the one the layout calls for");
    FUZZ_CHECK(readFile(destination) == expected.plain,
               "success writes exactly the header's length; a short body leaves its whole blocks; else nothing");
    return 0;
}
