// Turns a firmware file (*.sfw) into the lines of its text: AES decryption
// into a temporary file in a private folder, the file read back whole and
// split into lines, file and folder deleted.
#pragma once

#include <filesystem>
#include <functional>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/crypto/TXAes.h"
#include "core/firmware/FirmwareKey.h"

namespace servoprog::firmware {

// Name of the temporary file that holds the decrypted text.
inline constexpr const char* kDecryptedFileName = "var33467.log";

enum class DecodeOutcome {
    Decoded,          // the whole text came out (it may still be empty: wrong key, not a firmware file)
    CutShort,         // the file, or the text read back, ends before the length in the header
    SizeMismatch,     // the file is longer than the header block and the blocks of its length
    CannotOpen,       // the chosen file could not be opened
    NoPrivateFolder,  // no private temporary folder could be made
    TempFileFailed,   // the decrypted text could not be written to the temporary file (or read back)
    TooLarge,         // the file is larger than any firmware text can be: not decrypted at all
};

// The bound on a firmware text. A servo's firmware fills a few tens of
// kilobytes of flash, which the text spells out in under 100 KiB; a file that
// could hold more than this is refused before anything is decrypted, so that
// a wrong file neither fills the temporary folder nor the memory while the
// bootloader waits.
inline constexpr std::int64_t kMaxFirmwareTextSize = 4 * 1024 * 1024;

struct DecodedFirmware {
    DecodeOutcome outcome = DecodeOutcome::Decoded;
    int decryptResult = 0;  // what decryptFile returned (0 when it did not run)
    std::vector<std::string> lines;  // only when Decoded
};

// The decryption step: the cipher component's decryptFile with the firmware key
// length, one of crypto::DecFileResult. Tests put in one of their own to play
// a disk that fills up.
using Decryptor = std::function<int(const std::string& source, const std::string& destination, const FirmwareKey& key,
                                    crypto::DecFileDetails& details)>;

// `tempParent` is where the private folder is made; empty = the user's
// temporary directory. An empty `decrypt` is the cipher component.
DecodedFirmware decodeFirmwareFile(const std::string& path, const FirmwareKey& key,
                                   const std::filesystem::path& tempParent = {}, const Decryptor& decrypt = {});

// Splits at CR, LF or CR LF; the terminators are dropped, and a terminator at
// the very end does not start another line. An empty text has no line.
std::vector<std::string> splitLines(std::string_view text);

}  // namespace servoprog::firmware
