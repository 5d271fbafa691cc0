// Key length, hex conversions, and the block and CBC buffer operations.
#include "core/crypto/TXAes.h"

#include "core/crypto/AesCbc.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

namespace servoprog::crypto {

// Shown by setKeyLength for any length other than 16, 24 or 32, with the caption below; both go to
// whichever target notify picks.
const std::string_view kKeyLenMessage = "密钥长度只能为16，24，32";
const std::string_view kKeyLenCaption = "Error";

namespace {

// The process-wide notifier and the mutex that guards it: setDefaultMessageNotifier writes it and
// notify reads it, from any thread.
struct DefaultNotifier {
    std::mutex mutex;
    MessageNotifier notifier;
};

// A function-local static is built on first use, and that construction is thread-safe.
DefaultNotifier& defaultNotifier() {
    static DefaultNotifier instance;
    return instance;
}

using Block = std::array<std::uint8_t, kAesBlockSize>;

// Value of one hex digit, or -1.
int hexValue(char c) {
    // Only ASCII digits and the letters a to f, in either case, count; a sign, a space or any
    // other character gives -1.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// For example 16 and 32 pass while 0 and 20 fail, so the CBC helpers are never handed a partial
// block.
bool validBufferLength(unsigned length) { return length != 0 && length % kAesBlockSize == 0; }

}  // namespace

void TXAes::setDefaultMessageNotifier(MessageNotifier notifier) {
    auto& slot = defaultNotifier();
    std::lock_guard lock(slot.mutex);
    slot.notifier = std::move(notifier);
}

void TXAes::notify(std::string_view text, std::string_view caption) const {
    if (notifier_) {
        notifier_(text, caption);
        return;
    }
    // The default is copied under the lock and called after the lock is released, so a notifier
    // that itself sets the default cannot deadlock, and a replacement made meanwhile cannot
    // destroy the function while it runs.
    MessageNotifier fallback;
    {
        auto& slot = defaultNotifier();
        std::lock_guard lock(slot.mutex);
        fallback = slot.notifier;
    }
    if (fallback) {
        fallback(text, caption);
    } else {
        std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                     static_cast<int>(text.size()), text.data());
    }
}

void TXAes::setKeyLength(int length) {
    if (length == 16 || length == 24 || length == 32) {
        // Only an accepted length is stored; a rejected one leaves keyLen_ as it was and only
        // produces the message.
        keyLen_ = length;
        return;
    }
    notify(kKeyLenMessage, kKeyLenCaption);
}

char* TXAes::hexToText(const std::uint8_t* bytes, char* text, int count) const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // For bytes {0x3A, 0x05} the text is "3A05" with the NUL at pos 4; a count of 0 writes only
    // the NUL.
    int pos = 0;
    for (int i = 0; i < count; ++i) {
        text[pos++] = kDigits[bytes[i] >> 4];
        text[pos++] = kDigits[bytes[i] & 0x0F];
    }
    text[pos] = '\0';
    return text;
}

bool TXAes::textToHex(const char* text, int textLength, std::uint8_t* bytes, int count) const {
    if (count < 0 || textLength < 0 || textLength > 2 * count) return false;
    // Check every digit before writing, so that a bad text leaves the bytes alone.
    if (!std::all_of(text, text + textLength, [](char c) { return hexValue(c) >= 0; })) return false;
    // A short text gives the low digits; the missing high ones are zeros.
    const int padding = 2 * count - textLength;
    // For count 2 and text "ABC", padding is 1: digit 0 is zero and digits 1 to 3 come from 'A',
    // 'B' and 'C', giving the bytes 0x0A and 0xBC.
    const auto digit = [&](int i) { return i < padding ? 0 : hexValue(text[i - padding]); };
    for (int i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(digit(2 * i) << 4 | digit(2 * i + 1));
    return true;
}

aes_ctx TXAes::encryptionSchedule(const std::uint8_t* key) const {
    aes_ctx ctx;
    // The schedule starts with block length 16 and no rounds, so a key the primitive rejects
    // leaves round_count 0, and the block functions then refuse the context.
    ctx.block_mode = kAesBlockSize;
    ctx.round_count = 0;
    aes_enc_key(key, static_cast<unsigned>(keyLen_), ctx);
    return ctx;
}

aes_ctx TXAes::decryptionSchedule(const std::uint8_t* key) const {
    aes_ctx ctx;
    ctx.block_mode = kAesBlockSize;
    ctx.round_count = 0;
    aes_dec_key(key, static_cast<unsigned>(keyLen_), ctx);
    return ctx;
}

bool TXAes::encryptBlock(const std::uint8_t* in, std::uint8_t* out, const std::uint8_t* key) const {
    const aes_ctx ctx = encryptionSchedule(key);
    return aes_enc_blk(in, out, ctx) != 0;
}

bool TXAes::decryptBlock(const std::uint8_t* in, std::uint8_t* out, const std::uint8_t* key) const {
    const aes_ctx ctx = decryptionSchedule(key);
    return aes_dec_blk(in, out, ctx) != 0;
}

bool TXAes::encryptBuffer(const std::uint8_t* in, unsigned length, std::uint8_t* out, const std::uint8_t* key,
                      const std::uint8_t* iv) const {
    if (!validBufferLength(length)) return false;
    const aes_ctx ctx = encryptionSchedule(key);

    Block chain;
    // The helper is given this copy as its running chain rather than iv itself, so the caller's
    // vector stays as passed; 48 bytes, for example, make three blocks.
    std::memcpy(chain.data(), iv, kAesBlockSize);
    detail::cbcEncryptBlocks(ctx, in, out, length / kAesBlockSize, chain.data());
    return true;
}

bool TXAes::decryptBuffer(const std::uint8_t* in, unsigned length, std::uint8_t* out, const std::uint8_t* key,
                      const std::uint8_t* iv) const {
    if (!validBufferLength(length)) return false;
    const aes_ctx ctx = decryptionSchedule(key);

    Block chain;
    std::memcpy(chain.data(), iv, kAesBlockSize);
    detail::cbcDecryptBlocks(ctx, in, out, length / kAesBlockSize, chain.data());
    return true;
}

}  // namespace servoprog::crypto
