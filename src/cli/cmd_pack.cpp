// servoctl pack / unpack: text files to and from the encrypted firmware layout
// (*.sfw), with the firmware key unless --key gives another. The output is
// written beside its target under a temporary name and moved over the target
// only when the whole file came out right, so a failure never destroys an
// existing file.
#include <CLI/CLI.hpp>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include "CommandRegistry.h"
#include "files/NewFile.h"
#include "crypto/TXAes.h"
#include "servoprog/BuildSettings.h"

namespace servoprog::cli {
namespace {

namespace fs = std::filesystem;
using crypto::TXAes;

constexpr int kFirmwareKeyLength = 16;
using FirmwareKey = std::array<std::uint8_t, kFirmwareKeyLength>;

FirmwareKey firmwareKey(const std::optional<std::string>& hex) {
    FirmwareKey key;
    key.fill(build::kFirmwareKeyByte);
    if (!hex) return key;
    const TXAes aes;
    if (hex->size() != 2 * key.size() ||
        !aes.StrToHex(hex->c_str(), static_cast<int>(hex->size()), key.data(), static_cast<int>(key.size()))) {
        throw CliExit(kExitUsage, "--key needs exactly 32 hexadecimal digits (16 bytes)");
    }
    return key;
}

// A fresh, empty file in the target's folder; removed again unless committed.
class PendingOutput {
public:
    explicit PendingOutput(const fs::path& target) : target_(target) {
        if (fs::is_directory(target)) throw CliExit(kExitUsage, target.string() + " is a folder");
        std::random_device seed;
        std::mt19937_64 rng((std::uint64_t{seed()} << 32) ^ seed());
        for (int attempt = 0; attempt < 100; ++attempt) {
            fs::path candidate = target;
            candidate += ".tmp-" + std::to_string(rng() % 1000000000u);
            // Created only if no file has that name yet: another file is never opened.
            std::FILE* file = files::createNewFile(candidate);
            std::error_code ec;
            if (!file && fs::exists(candidate, ec)) continue;
            if (!file) break;  // the folder is the problem, not the name
            std::fclose(file);
            path_ = candidate;
            return;
        }
        throw CliExit(kExitFailed, "cannot create a file beside " + target.string());
    }
    ~PendingOutput() {
        if (path_.empty()) return;
        std::error_code ec;
        fs::remove(path_, ec);
    }
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    std::string path() const { return path_.string(); }
    void commit() {
        std::error_code ec;
        fs::rename(path_, target_, ec);
        if (ec) throw CliExit(kExitFailed, "cannot write " + target_.string() + ": " + ec.message());
        path_.clear();
    }

private:
    fs::path target_;
    fs::path path_;
};

void refuseSameFile(const std::string& input, const std::string& output) {
    std::error_code ec;
    if (fs::equivalent(input, output, ec)) throw CliExit(kExitUsage, "input and output are the same file");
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
    refuseSameFile(text, out);
    if (fs::file_size(text) > static_cast<std::uintmax_t>(std::numeric_limits<std::int32_t>::max())) {
        throw CliExit(kExitUsage, text + " is too large for a firmware file (at most 2147483647 bytes)");
    }
    PendingOutput pending(out);
    TXAes aes;
    aes.SetKeyLen(kFirmwareKeyLength);
    if (!aes.AESEncFile(text, pending.path(), key.data())) {
        throw CliExit(kExitFailed, "cannot open " + text + " (it must be readable and writable)");
    }
    pending.commit();
    return kExitOk;
}

int unpack(const std::string& file, const std::string& out, const std::optional<std::string>& keyHex) {
    const FirmwareKey key = firmwareKey(keyHex);
    refuseSameFile(file, out);
    PendingOutput pending(out);
    TXAes aes;
    aes.SetKeyLen(kFirmwareKeyLength);
    const int result = aes.AESDecFile(file, pending.path(), key.data());
    if (result == crypto::kDecOk) {
        pending.commit();
        return kExitOk;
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
    cmd->add_option(outputName, args.output, "Output file (replaced only on success)")->required();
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
    cmd->footer("Example:\n  servoctl unpack firmware.sfw firmware.txt\n"
                  "Exit status 2 when the file is not a firmware file, the key is wrong or the file is cut.");
    cmd->callback([args, &exitStatus] { exitStatus = unpack(args->input, args->output, args->keyHex); });
});

}  // namespace
}  // namespace servoprog::cli
