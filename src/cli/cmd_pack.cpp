// servoctl pack / unpack: text files to and from the encrypted firmware layout
// (*.sfw), with the firmware key unless --key gives another. The output is
// written beside its target under a temporary name and moved over the target
// only when the whole file came out right and is on the disk, so a failure
// never destroys an existing file; "-" writes the output to standard output.
// The input must be a regular file: a FIFO or a device is refused before
// anything opens it, so no command waits on one.
#include <CLI/CLI.hpp>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "cli/CommandRegistry.h"
#include "cli/Terminal.h"
#include "core/crypto/TXAes.h"
#include "core/files/ExistingFile.h"
#include "core/files/FileReplacement.h"
#include "core/firmware/FirmwareKey.h"
#include "servoprog/BuildSettings.h"
#include "core/text/PathText.h"

namespace servoprog::cli {
namespace {

namespace fs = std::filesystem;
using crypto::TXAes;
using files::ReplaceResult;

using firmware::FirmwareKey;
using firmware::kFirmwareKeyLength;
constexpr std::size_t kBlock = 16;
constexpr const char* kStandardOutput = "-";

FirmwareKey firmwareKey(const std::optional<std::string>& hex) {
    if (!hex) return firmware::defaultFirmwareKey();
    if (auto key = firmware::parseFirmwareKey(*hex)) return *key;
    throw CliExit(kExitUsage, "--key needs exactly 32 hexadecimal digits (16 bytes)");
}

// The input's size and first block, read from a regular file only.
struct Input {
    std::uintmax_t size = 0;
    std::array<std::uint8_t, kBlock> head{};
};

Input readInput(const std::string& path) {
    const files::OpenedFile opened = files::openRegularFile(text::pathFromText(path));
    if (opened.file == nullptr) {
        if (opened.kind == files::FileKind::Missing || opened.kind == files::FileKind::Regular) {
            throw CliExit(kExitUsage, "cannot open " + path);
        }
        throw CliExit(kExitUsage,
                      "cannot read " + path + ": it is " + std::string(files::kindInWords(opened.kind)) +
                          ", not a regular file");
    }
    Input input;
    input.size = opened.size;
    // A file shorter than a block leaves zeros behind: the cipher refuses it later.
    const std::size_t read = std::fread(input.head.data(), 1, input.head.size(), opened.file);
    const bool failed = std::ferror(opened.file) != 0 || (read < input.head.size() && read < input.size);
    std::fclose(opened.file);
    if (failed) throw CliExit(kExitFailed, "cannot read " + path);
    return input;
}

[[noreturn]] void failReplacing(ReplaceResult result, const files::FileReplacement& output, const std::string& name,
                                std::uintmax_t expectedSize) {
    std::string why;
    switch (result) {
    case ReplaceResult::NotAFile:
        why = "it is " + std::string(files::kindInWords(output.targetKind())) +
              ", not a regular file (- writes to standard output)";
        break;
    case ReplaceResult::OpenStream: why = "it is standard output or error (- writes to standard output)"; break;
    case ReplaceResult::MayNotWrite: why = "permission denied"; break;
    case ReplaceResult::OwnerNotKept: why = "it belongs to another user"; break;
    case ReplaceResult::SharedByLinks:
        why = std::to_string(output.targetLinks()) +
              " names (hard links) share it, and the others would keep the old contents";
        break;
    case ReplaceResult::CannotCreate: throw CliExit(kExitFailed, "cannot create a file beside " + name);
    case ReplaceResult::Ok:
    case ReplaceResult::CannotWrite:
        why = output.error() ? output.error().message()
                             : "only " + std::to_string(output.writtenSize()) + " of " +
                                   std::to_string(expectedSize) + " bytes could be written";
        if (output.replacesAFile() && !output.replaced()) why += "; the old file was kept";
        break;
    }
    // Naming something that is no file to replace is a usage error; the rest are failures.
    const bool usage = result == ReplaceResult::NotAFile || result == ReplaceResult::OpenStream;
    throw CliExit(usage ? kExitUsage : kExitFailed, "cannot write " + name + ": " + why);
}

// Where the cipher writes: a file that replaces the target only on success,
// or, for "-", a scratch file in the temporary folder that is copied to
// standard output on success. Either is removed again unless committed.
class Output {
public:
    explicit Output(const std::string& name) : name_(name) {
        if (toStdout()) {
            files::TemporaryFile scratch = files::createTemporaryFile(tempFolder(), "servoctl-output");
            if (scratch.file == nullptr) throw CliExit(kExitFailed, "cannot create a file in " + text::textOfPath(tempFolder()));
            std::fclose(scratch.file);
            path_ = scratch.path;
            return;
        }
        replacement_.emplace(text::pathFromText(name));
        const ReplaceResult opened = replacement_->open();
        if (opened != ReplaceResult::Ok) failReplacing(opened, *replacement_, name_, 0);
        path_ = replacement_->handOver();
    }
    ~Output() {
        std::error_code ec;
        if (toStdout() && !path_.empty()) fs::remove(path_, ec);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    std::string path() const { return text::textOfPath(path_); }
    bool toStdout() const { return name_ == kStandardOutput; }

    // The cipher's writes go unchecked: the size the output must have is
    // checked here instead, after flushing and closing, so a write that failed
    // (a full disk, a file-size limit) is caught.
    void commit(std::uintmax_t expectedSize) {
        if (replacement_) {
            const ReplaceResult committed = replacement_->commit(expectedSize);
            if (committed != ReplaceResult::Ok) failReplacing(committed, *replacement_, name_, expectedSize);
            return;
        }
        copyToStdout(expectedSize);
    }

private:
    static fs::path tempFolder() {
        std::error_code ec;
        fs::path folder = fs::temp_directory_path(ec);
        return ec ? fs::path(".") : folder;
    }

    void copyToStdout(std::uintmax_t expectedSize) {
        const std::string scratchName = path();
        const files::OpenedFile scratch = files::openRegularFile(path_);
        if (scratch.file == nullptr) throw CliExit(kExitFailed, "cannot read back " + scratchName);
        if (scratch.size != expectedSize) {  // nothing goes out unless all of it can
            std::fclose(scratch.file);
            throw CliExit(kExitFailed, "cannot write the output: only " + std::to_string(scratch.size) + " of " +
                                           std::to_string(expectedSize) + " bytes could be written to " + scratchName);
        }
        std::error_code ec;
        if (fs::remove(path_, ec)) path_.clear();  // gone even if the copy is cut short (not on Windows)
        useBinaryMode(stdout);
        std::array<char, 4096> buffer;
        std::uintmax_t copied = 0;
        bool written = true;
        while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), scratch.file)) {
            written = written && std::fwrite(buffer.data(), 1, n, stdout) == n;
            copied += n;
        }
        const bool read = std::ferror(scratch.file) == 0 && copied == expectedSize;
        std::fclose(scratch.file);
        if (!read) throw CliExit(kExitFailed, "cannot read back " + scratchName);
        if (!written || std::fflush(stdout) != 0) throw CliExit(kExitFailed, "cannot write to standard output");
    }

    std::string name_;
    std::optional<files::FileReplacement> replacement_;  // none for standard output
    fs::path path_;
};

void refuseSameFile(const std::string& input, const std::string& output) {
    std::error_code ec;
    if (output != kStandardOutput && fs::equivalent(input, output, ec)) {
        throw CliExit(kExitUsage, "input and output are the same file");
    }
}

struct DecFailure {
    int result;
    int status;
    const char* message;  // follows the file name
};

const DecFailure kDecFailures[] = {
    {crypto::kDecBadHeader, kExitUsage, " is not a firmware file, or the key is wrong"},
    {crypto::kDecSizeMismatch, kExitUsage, " is damaged: its size does not fit the length in its header"},
    {crypto::kDecTruncated, kExitUsage, " is cut short: it ends within a block"},
    {crypto::kDecCannotOpen, kExitFailed, " could not be opened, or the output could not be written"},
};

int pack(const std::string& text, const std::string& out, const std::optional<std::string>& keyHex) {
    const FirmwareKey key = firmwareKey(keyHex);
    const Input input = readInput(text);
    refuseSameFile(text, out);
    if (input.size > static_cast<std::uintmax_t>(std::numeric_limits<std::int32_t>::max())) {
        throw CliExit(kExitUsage, text + " is too large for a firmware file (at most 2147483647 bytes)");
    }
    Output output(out);
    TXAes aes;
    aes.setKeyLength(kFirmwareKeyLength);
    if (!aes.encryptFile(text, output.path(), key.data())) {
        throw CliExit(kExitFailed, "cannot open " + text + " (it must be readable and writable)");
    }
    // The header block, then the text in whole blocks.
    output.commit(kBlock + kBlock * ((input.size + kBlock - 1) / kBlock));
    return kExitOk;
}

// The plain length in a firmware file's header block (its first 4 bytes,
// little-endian), once the decryption has accepted that header.
std::uintmax_t plainLength(const Input& input, const FirmwareKey& key) {
    const TXAes aes;
    std::array<std::uint8_t, kBlock> header{};
    aes.decryptBlock(input.head.data(), header.data(), key.data());
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= std::uint32_t{header[static_cast<std::size_t>(i)]} << (8 * i);
    return length;
}

int unpack(const std::string& file, const std::string& out, const std::optional<std::string>& keyHex) {
    const FirmwareKey key = firmwareKey(keyHex);
    const Input input = readInput(file);
    refuseSameFile(file, out);
    Output output(out);
    TXAes aes;
    aes.setKeyLength(kFirmwareKeyLength);
    const int result = aes.decryptFile(file, output.path(), key.data());
    if (result == crypto::kDecOk) {
        output.commit(plainLength(input, key));
        return kExitOk;
    }
    if (result == crypto::kDecWriteFailed) {
        throw CliExit(kExitFailed, "cannot write " + out + ": the disk is full or a file-size limit was reached; "
                                   "the old file was kept");
    }
    for (const auto& failure : kDecFailures) {
        if (failure.result == result) throw CliExit(failure.status, file + failure.message);
    }
    throw CliExit(kExitFailed, file + ": unexpected decryption result " + std::to_string(result));
}

// One subcommand taking INPUT OUTPUT [--key HEX].
struct FileCommand {
    std::string input;
    std::string output;
    std::optional<std::string> keyHex;
};

CLI::App* addFileCommand(CLI::App& app, const char* name, const char* description, const char* inputName,
                         const char* outputName, FileCommand& args) {
    auto* cmd = app.add_subcommand(name, description);
    cmd->add_option(inputName, args.input, "Input file")->required()->check(CLI::ExistingFile);
    cmd->add_option(outputName, args.output, "Output file (replaced only on success; - for standard output)")
        ->required();
    cmd->add_option("--key", args.keyHex, "AES-128 key as 32 hex digits (default: the firmware key)");
    return cmd;
}

CommandRegistration packRegistration(80, [](CLI::App& app, GlobalOptions&, int& exitStatus) {
    auto args = std::make_shared<FileCommand>();
    auto* cmd = addFileCommand(app, "pack", "Encrypt a text file into a firmware file (*.sfw)", "TEXT", "OUT.sfw",
                               *args);
    cmd->footer("Example:\n  servoctl pack firmware.txt firmware.sfw");
    cmd->callback([args, &exitStatus] { exitStatus = pack(args->input, args->output, args->keyHex); });
});

CommandRegistration unpackRegistration(81, [](CLI::App& app, GlobalOptions&, int& exitStatus) {
    auto args = std::make_shared<FileCommand>();
    auto* cmd = addFileCommand(app, "unpack", "Decrypt a firmware file (*.sfw) into its text", "FILE.sfw",
                               "OUT.txt", *args);
    cmd->footer("Example:\n  servoctl unpack firmware.sfw firmware.txt\n  servoctl unpack firmware.sfw - | head\n"
                  "Exit status 2 when the file is not a firmware file, the key is wrong or the file is cut.");
    cmd->callback([args, &exitStatus] { exitStatus = unpack(args->input, args->output, args->keyHex); });
});

}  // namespace
}  // namespace servoprog::cli
