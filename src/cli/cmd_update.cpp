// servoctl update: the window's UPF command. The file given stands for the
// file dialog's answer; the module question (asked only when the servo in the
// adapter cannot be told) is answered by --yes / --no, else on the terminal,
// else No.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "cli/CliSession.h"
#include "cli/CommandRegistry.h"
#include "core/firmware/FirmwareKey.h"

namespace servoprog::cli {
namespace {

// Holds what CLI11 parses for update; the registration keeps it in a shared_ptr so it is still
// alive when the callback runs after parsing. CLI11 rejects --yes together with --no, so at most
// one of `yes` and `no` is set.
struct UpdateArgs {
    std::string file;
    bool yes = false;
    bool no = false;
    std::optional<std::string> keyHex;
};

// --key, else $SERVOPROG_FIRMWARE_KEY, else the built-in key.
firmware::FirmwareKey chooseKey(const std::optional<std::string>& keyHex) {
    // A --key that is given always wins; if it does not parse, the command ends with a usage error
    // instead of falling back to the environment or the built-in key.
    if (keyHex) {
        if (auto key = firmware::parseFirmwareKey(*keyHex)) return *key;
        throw CliExit(kExitUsage, "--key needs exactly 32 hexadecimal digits (16 bytes)");
    }
    // An empty result from the environment falls back to the built-in key; an invalid_argument
    // thrown while reading the environment becomes a usage error carrying its message.
    try {
        return firmware::firmwareKeyFromEnvironment().value_or(firmware::defaultFirmwareKey());
    } catch (const std::invalid_argument& e) {
        throw CliExit(kExitUsage, e.what());
    }
}

// Runs before any session exists, so a missing, non-regular or unopenable file exits 2 without
// touching the adapter; the error_code overload keeps is_regular_file from throwing.
void requireReadableFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) throw CliExit(kExitUsage, path + " is not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CliExit(kExitUsage, "cannot read " + path);
}

// The key and the file are both checked before the session is built, and the key reaches the
// controller before start().
int update(const UpdateArgs& args, GlobalOptions& globals) {
    const auto key = chooseKey(args.keyHex);
    requireReadableFile(args.file);

    CliSession session(globals);
    session.controller().setFirmwareKey(key);
    session.start();
    auto& view = session.view();
    // The path stands in for the file dialog's answer; the confirm answer is Yes for --yes, No for
    // --no, and otherwise Ask.
    view.answerOpen(args.file);
    view.answerConfirm(args.yes ? CliView::Confirm::Yes : args.no ? CliView::Confirm::No : CliView::Confirm::Ask);
    // Any outcome other than Ok takes its exit status from session.fail().
    return session.controller().updateFirmware() == flows::UpdateOutcome::Ok ? kExitOk : session.fail();
}

CommandRegistration updateCommand(50, [](CLI::App& app, GlobalOptions& globals, int& exitStatus) {
    auto args = std::make_shared<UpdateArgs>();
    auto* cmd = app.add_subcommand("update", "Replace the servo's firmware from a firmware file (the UPF command)");
    cmd->add_option("file", args->file, "Firmware file (*.sfw)")->required();
    auto* yes = cmd->add_flag("--yes", args->yes, "Answer Yes when the module in the adapter cannot be told");
    cmd->add_flag("--no", args->no, "Answer No to that question")->excludes(yes);
    cmd->add_option("--key", args->keyHex,
                    "AES-128 key of the file as 32 hex digits (default: $SERVOPROG_FIRMWARE_KEY, else the "
                    "firmware key)");
    cmd->footer("Examples:\n  servoctl update servo850.sfw\n  servoctl update unknown-module.sfw --yes\n\n"
                "Exit status 0 after \"Success Update!\", 1 when the update failed (its status line says why),\n"
                "2 for a missing or unreadable file or a bad key, 3 when no adapter is found.");
    cmd->callback([args, &globals, &exitStatus] { exitStatus = update(*args, globals); });
});

}  // namespace
}  // namespace servoprog::cli
