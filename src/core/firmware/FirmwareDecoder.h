// Turns a firmware file (*.sfw) into the lines of its text: AES decryption
// into a temporary file in a private folder, the file read back whole and
// split into lines, file and folder deleted.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/FirmwareKey.h"

namespace servoprog::firmware {

// Name of the temporary file that holds the decrypted text.
inline constexpr const char* kDecryptedFileName = "var33467.log";

enum class DecodeOutcome {
    Decoded,          // the whole text came out (it may still be empty: wrong key, not a firmware file)
    CutShort,         // the file ends within its text; `lines` holds what came before
    CannotOpen,       // the chosen file could not be opened
    NoPrivateFolder,  // no private temporary folder could be made
};

struct DecodedFirmware {
    DecodeOutcome outcome = DecodeOutcome::Decoded;
    int decryptResult = 0;  // what AESDecFile returned (0 when it did not run)
    std::vector<std::string> lines;
};

// `tempParent` is where the private folder is made; empty = the user's
// temporary directory.
DecodedFirmware decodeFirmwareFile(const std::string& path, const FirmwareKey& key,
                                   const std::filesystem::path& tempParent = {});

// Splits at CR, LF or CR LF; the terminators are dropped, and a terminator at
// the very end does not start another line. An empty text has no line.
std::vector<std::string> splitLines(std::string_view text);

}  // namespace servoprog::firmware
