// TXAes: the AES cipher component. Single blocks, buffers in CBC mode, and
// whole files in the component's own encrypted layout:
//
//   offset 0, 16 bytes   header block, encrypted alone: plain length L as a
//                        signed 32-bit little-endian integer, then twelve
//                        filler bytes (build setting kAesFillerByte)
//   offset 16            the plain text in 16-byte blocks, CBC with a zero
//                        vector, last block zero-padded: 16 * ceil(L / 16) bytes
//
// Every operation builds its key schedule afresh for the instance's key
// length, so an instance holds nothing but that length. Keys passed in must
// hold keyLength() bytes; blocks and vectors are 16 bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "core/crypto/AesContext.h"

namespace servoprog::crypto {

// Shows a message to the user. The window connects it to a message box with
// an OK button only; the core itself never shows anything.
using MessageNotifier = std::function<void(std::string_view text, std::string_view caption)>;

// What setKeyLength shows for a length it cannot take (UTF-8).
extern const std::string_view kKeyLenMessage;
extern const std::string_view kKeyLenCaption;

// Results of decryptFile.
enum DecFileResult : int {
    kDecOk = 1,
    kDecCannotOpen = 0,      // source or destination could not be opened
    kDecBadHeader = -1,      // wrong key, or not a file of this layout
    kDecSizeMismatch = -2,   // file size not a multiple of 16 or below the plain length
    kDecTruncated = -3,      // the body ends within a block
    kDecWriteFailed = -4,    // the destination could not be written whole (a full disk)
};

// What decryptFile learnt of the source on the way, for a caller that checks
// the plain text against the header: the length and the size are known once
// the header has checked out.
struct DecFileDetails {
    std::int32_t plainLength = -1;  // L from a header that checked out; -1 otherwise
    long sourceSize = -1;           // the whole source with its header block; -1 when not taken
};

// The size of a file of the layout above that holds `plainLength` bytes.
constexpr std::int64_t encryptedFileSize(std::int32_t plainLength) {
    return 16 + 16 * ((std::int64_t{plainLength} + 15) / 16);
}

class TXAes {
public:
    TXAes() = default;

    int keyLength() const { return keyLen_; }
    // Takes 16, 24 or 32. Any other length is reported through the notifier
    // and leaves the key length as it was.
    void setKeyLength(int length);

    // Where setKeyLength's complaint goes: this instance's notifier if set, else
    // the process-wide default, else stderr.
    void setMessageNotifier(MessageNotifier notifier) { notifier_ = std::move(notifier); }
    static void setDefaultMessageNotifier(MessageNotifier notifier);

    // Upper-case hex of `count` bytes plus a NUL; `text` holds 2 * count + 1.
    char* hexToText(const std::uint8_t* bytes, char* text, int count) const;
    // Parses up to 2 * count hex digits (a shorter text is padded on the left
    // with zeros) into `count` bytes. False, with `bytes` untouched, for a text
    // too long or holding a character that is not a hex digit.
    bool textToHex(const char* text, int textLength, std::uint8_t* bytes, int count) const;

    bool encryptBlock(const std::uint8_t* in, std::uint8_t* out, const std::uint8_t* key) const;
    bool decryptBlock(const std::uint8_t* in, std::uint8_t* out, const std::uint8_t* key) const;

    // CBC over `length` bytes; false, with nothing written, when the length is
    // 0 or not a multiple of 16. `in` and `out` may be the same buffer; the
    // caller's vector is not changed.
    bool encryptBuffer(const std::uint8_t* in, unsigned length, std::uint8_t* out, const std::uint8_t* key,
                   const std::uint8_t* iv) const;
    bool decryptBuffer(const std::uint8_t* in, unsigned length, std::uint8_t* out, const std::uint8_t* key,
                   const std::uint8_t* iv) const;

    // Size of an open stream in bytes; its position is kept. -1 on failure.
    long streamSize(std::FILE* stream) const;

    // Encrypts `source` into `destination` in the layout above. False when a
    // file cannot be opened (the source is opened for update, so it must be
    // writable), when the source is too large for the 32-bit length, or when
    // both paths name the same file.
    bool encryptFile(const std::string& source, const std::string& destination, const std::uint8_t* key) const;
    // Decrypts a file of the layout above; one of DecFileResult. After
    // kDecBadHeader and kDecSizeMismatch the destination exists and is empty;
    // after kDecTruncated it holds the blocks before the short one, after
    // kDecWriteFailed what the disk took. Blocks past the first ceil(L / 16)
    // are not read: a caller that must have the exact layout compares the
    // details' size with the length.
    int decryptFile(const std::string& source, const std::string& destination, const std::uint8_t* key) const;
    int decryptFile(const std::string& source, const std::string& destination, const std::uint8_t* key,
                   DecFileDetails& details) const;

    // The cipher primitives. Keying returns 1 for a length of 16, 24 or 32
    // bytes, else 0 with round_count 0. The block functions return 0 when the
    // context holds no key of their direction.
    static int aes_enc_key(const std::uint8_t* key, unsigned keyLength, aes_ctx& ctx);
    static int aes_dec_key(const std::uint8_t* key, unsigned keyLength, aes_ctx& ctx);
    static int aes_enc_blk(const std::uint8_t* in, std::uint8_t* out, const aes_ctx& ctx);
    static int aes_dec_blk(const std::uint8_t* in, std::uint8_t* out, const aes_ctx& ctx);

private:
    // A key schedule for the first keyLength() bytes of `key`, built afresh.
    aes_ctx encryptionSchedule(const std::uint8_t* key) const;
    aes_ctx decryptionSchedule(const std::uint8_t* key) const;
    void notify(std::string_view text, std::string_view caption) const;

    int keyLen_ = 16;
    MessageNotifier notifier_;
};

}  // namespace servoprog::crypto
