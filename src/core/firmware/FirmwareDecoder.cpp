#include "firmware/FirmwareDecoder.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "crypto/TXAes.h"
#include "firmware/PrivateTempDir.h"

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

DecodedFirmware decodeFirmwareFile(const std::string& path, const FirmwareKey& key,
                                   const std::filesystem::path& tempParent) {
    DecodedFirmware result;
    PrivateTempDir folder(tempParent);
    const auto temp = folder.createPrivateFile(kDecryptedFileName);
    if (!temp) {
        result.outcome = DecodeOutcome::NoPrivateFolder;
        return result;
    }

    crypto::TXAes aes;
    aes.SetKeyLen(kFirmwareKeyLength);
    result.decryptResult = aes.AESDecFile(path, temp->string(), key.data());
    if (result.decryptResult == crypto::kDecCannotOpen) {
        result.outcome = DecodeOutcome::CannotOpen;
        return result;
    }

    std::string text;
    {
        std::ifstream in(*temp, std::ios::binary);
        if (!in) {
            result.outcome = DecodeOutcome::CannotOpen;
            return result;
        }
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The plain text goes as soon as it has been read; the folder follows
    // when `folder` goes out of scope, on every path.
    std::error_code ec;
    std::filesystem::remove(*temp, ec);

    result.lines = splitLines(text);
    if (result.decryptResult == crypto::kDecTruncated) result.outcome = DecodeOutcome::CutShort;
    return result;
}

}  // namespace servoprog::firmware
