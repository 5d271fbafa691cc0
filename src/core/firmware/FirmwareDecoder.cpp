#include "core/firmware/FirmwareDecoder.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/crypto/TXAes.h"
#include "core/firmware/PrivateTempDir.h"
#include "core/text/PathText.h"

namespace servoprog::firmware {

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

namespace {

// What the decryption's result and the header's length make of the file
// before its text is looked at; Decoded when the text may be read back.
DecodeOutcome judgeDecryption(int result, const crypto::DecFileDetails& details) {
    if (result == crypto::kDecCannotOpen) return DecodeOutcome::CannotOpen;
    if (result == crypto::kDecWriteFailed) return DecodeOutcome::TempFileFailed;
    // A header that does not check out (wrong key, not a firmware file)
    // leaves an empty text.
    if (details.plainLength < 0) return DecodeOutcome::Decoded;
    const std::int64_t expected = crypto::encryptedFileSize(details.plainLength);
    if (details.sourceSize < expected) return DecodeOutcome::CutShort;
    // Blocks the length does not cover are not read, but they mean the file
    // is not the one that was made.
    if (details.sourceSize != expected) return DecodeOutcome::SizeMismatch;
    return result == crypto::kDecOk ? DecodeOutcome::Decoded : DecodeOutcome::CutShort;
}

bool readWhole(const std::filesystem::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

}  // namespace

DecodedFirmware decodeFirmwareFile(const std::string& path, const FirmwareKey& key,
                                   const std::filesystem::path& tempParent, const Decryptor& decrypt) {
    DecodedFirmware result;
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(path, sizeError);
    if (!sizeError && size > static_cast<std::uintmax_t>(crypto::encryptedFileSize(kMaxFirmwareTextSize))) {
        result.outcome = DecodeOutcome::TooLarge;
        return result;
    }
    // The plain text lives in this folder only; it goes with the folder when
    // `folder` goes out of scope, on every path.
    PrivateTempDir folder(tempParent);
    const auto temp = folder.createPrivateFile(kDecryptedFileName);
    if (!temp) {
        result.outcome = DecodeOutcome::NoPrivateFolder;
        return result;
    }

    crypto::DecFileDetails details;
    if (decrypt) {
        result.decryptResult = decrypt(path, text::textOfPath(*temp), key, details);
    } else {
        crypto::TXAes aes;
        aes.setKeyLength(kFirmwareKeyLength);
        result.decryptResult = aes.decryptFile(path, text::textOfPath(*temp), key.data(), details);
    }
    result.outcome = judgeDecryption(result.decryptResult, details);
    if (result.outcome != DecodeOutcome::Decoded || details.plainLength < 0) return result;

    std::string text;
    const bool read = readWhole(*temp, text);
    std::error_code ec;
    std::filesystem::remove(*temp, ec);
    // What comes back must be the whole text: a disk that filled up may have
    // kept only its start without the write saying so.
    if (!read || text.size() > static_cast<std::size_t>(details.plainLength)) {
        result.outcome = DecodeOutcome::TempFileFailed;
        return result;
    }
    if (text.size() < static_cast<std::size_t>(details.plainLength)) {
        result.outcome = DecodeOutcome::CutShort;
        return result;
    }
    result.lines = splitLines(text);
    return result;
}

}  // namespace servoprog::firmware
