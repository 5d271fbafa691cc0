// The file operations: a header block holding the plain length, then the body
// in CBC with a zero vector. The body moves in chunks of many blocks: one
// read, one call of the cipher and one write per chunk, so that neither the
// calls into stdio nor the cipher's calls cost more than the cipher itself,
// and decryption can work on two independent blocks at a time.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>
#include <vector>

#include "core/crypto/AesCbc.h"
#include "core/crypto/TXAes.h"
#include "servoprog/BuildSettings.h"

namespace servoprog::crypto {
namespace {

using Block = std::array<std::uint8_t, kAesBlockSize>;

constexpr std::uint8_t kFiller = servoprog::build::kAesFillerByte;
constexpr std::size_t kLengthBytes = 4;
// 64 KiB: large enough that a call's overhead vanishes, small enough to stay
// in the second-level cache.
constexpr std::size_t kChunkSize = 4096 * kAesBlockSize;
using Chunk = std::vector<std::uint8_t>;

// Bytes in the whole blocks that hold `bytes` bytes.
constexpr std::int64_t wholeBlocks(std::int64_t bytes) {
    return (bytes + kAesBlockSize - 1) / kAesBlockSize * kAesBlockSize;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File openFile(const std::string& path, const char* mode) { return File(std::fopen(path.c_str(), mode)); }

// Writing the destination would truncate the source before it is read.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

Block plainHeader(std::int32_t length) {
    Block header;
    header.fill(kFiller);
    const auto bits = static_cast<std::uint32_t>(length);
    for (std::size_t i = 0; i < kLengthBytes; ++i) header[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return header;
}

std::int32_t headerLength(const Block& header) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < kLengthBytes; ++i) bits |= std::uint32_t{header[i]} << (8 * i);
    return static_cast<std::int32_t>(bits);
}

}  // namespace

long TXAes::streamSize(std::FILE* stream) const {
    const long position = std::ftell(stream);
    if (position < 0 || std::fseek(stream, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(stream);
    std::fseek(stream, position, SEEK_SET);
    return size;
}

bool TXAes::encryptFile(const std::string& source, const std::string& destination, const std::uint8_t* key) const {
    if (sameFile(source, destination)) return false;
    // Opened for update on purpose: a source that may not be written is refused.
    File in = openFile(source, "r+b");
    if (!in) return false;
    const long size = streamSize(in.get());
    if (size < 0 || size > std::numeric_limits<std::int32_t>::max()) return false;
    File out = openFile(destination, "w+b");
    if (!out) return false;

    const aes_ctx ctx = encryptionSchedule(key);

    Block block = plainHeader(static_cast<std::int32_t>(size));
    Block chain;
    aes_enc_blk(block.data(), chain.data(), ctx);
    std::fwrite(chain.data(), 1, chain.size(), out.get());

    // Failed reads and writes on the way do not change the result: what a
    // read does not fill stays zero, as the padding of the last block does.
    chain.fill(0);
    Chunk chunk(kChunkSize);
    for (std::int64_t remaining = size; remaining > 0;) {
        const auto plainBytes = static_cast<std::size_t>(std::min<std::int64_t>(remaining, kChunkSize));
        const auto cipherBytes = static_cast<std::size_t>(wholeBlocks(static_cast<std::int64_t>(plainBytes)));
        std::fill_n(chunk.begin(), cipherBytes, std::uint8_t{0});
        const std::size_t read = std::fread(chunk.data(), 1, plainBytes, in.get());
        static_cast<void>(read);  // a short read leaves zeros: see above
        detail::cbcEncryptBlocks(ctx, chunk.data(), chunk.data(), cipherBytes / kAesBlockSize, chain.data());
        std::fwrite(chunk.data(), 1, cipherBytes, out.get());
        remaining -= static_cast<std::int64_t>(plainBytes);
    }
    return true;
}

int TXAes::decryptFile(const std::string& source, const std::string& destination, const std::uint8_t* key) const {
    DecFileDetails details;
    return decryptFile(source, destination, key, details);
}

int TXAes::decryptFile(const std::string& source, const std::string& destination, const std::uint8_t* key,
                      DecFileDetails& details) const {
    details = {};
    if (sameFile(source, destination)) return kDecCannotOpen;
    File in = openFile(source, "rb");
    if (!in) return kDecCannotOpen;
    File out = openFile(destination, "w+b");
    if (!out) return kDecCannotOpen;

    const aes_ctx ctx = decryptionSchedule(key);

    Block cipher;
    Block header;
    if (std::fread(cipher.data(), 1, cipher.size(), in.get()) != cipher.size()) return kDecBadHeader;
    aes_dec_blk(cipher.data(), header.data(), ctx);
    // Only two of the twelve filler bytes are checked; files in the field may
    // rely on that.
    if (header[4] != kFiller || header[5] != kFiller) return kDecBadHeader;
    std::int32_t length = headerLength(header);
    // A negative length is no length at all: a wrong key that happened to
    // pass the filler check.
    if (length < 0) return kDecBadHeader;

    const long size = streamSize(in.get());  // includes the header block
    details.plainLength = length;
    details.sourceSize = size;
    if (size < length || size % static_cast<long>(kAesBlockSize) != 0) return kDecSizeMismatch;

    Block chain{};
    Chunk chunk(kChunkSize);
    for (std::int64_t remaining = length; remaining > 0;) {
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(wholeBlocks(remaining), kChunkSize));
        const std::size_t got = std::fread(chunk.data(), 1, wanted, in.get());
        // The blocks before a short one are decrypted and written; the short one is not.
        const std::size_t whole = got - got % kAesBlockSize;
        detail::cbcDecryptBlocks(ctx, chunk.data(), chunk.data(), whole / kAesBlockSize, chain.data());
        const auto plainBytes = static_cast<std::size_t>(std::min<std::int64_t>(remaining, whole));
        if (std::fwrite(chunk.data(), 1, plainBytes, out.get()) != plainBytes) return kDecWriteFailed;
        if (got != wanted) return kDecTruncated;
        remaining -= static_cast<std::int64_t>(plainBytes);
    }
    // The last bytes reach the disk only when the stream is flushed; on a full
    // disk it is this close that fails.
    if (std::fclose(out.release()) != 0) return kDecWriteFailed;
    return kDecOk;
}

}  // namespace servoprog::crypto
