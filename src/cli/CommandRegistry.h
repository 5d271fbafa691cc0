// servoctl's commands register themselves here, one file per command, so the
// command line grows without a central list to edit.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace servoprog::cli {

// Exit statuses shared by every command.
enum ExitStatus : int {
    kExitOk = 0,
    kExitFailed = 1,      // the command ran and failed; its status line says why
    kExitUsage = 2,       // usage error or bad input file
    kExitNoAdapter = 3,   // no adapter, or the adapter failed its check
};

// Options every command sees.
struct GlobalOptions {
    std::string deviceUri;  // --device, else $SERVOPROG_DEVICE, else "hid"
    unsigned timeoutMs = 5000;
    bool quiet = false;  // -q: stderr holds errors only
    std::string trace;   // --trace[=FILE]: "-" for stderr; empty: $SERVOPROG_TRACE, else none
};

// Thrown by a command to end servoctl with a status; the message (if any)
// goes to stderr as "Error: <message>".
struct CliExit : std::runtime_error {
    CliExit(int status, const std::string& message = {}) : std::runtime_error(message), status(status) {}
    int status;
};

// A command's setup adds its subcommand to the app and sets its callback.
// The callback returns the exit status.
using CommandSetup = std::function<void(CLI::App& app, GlobalOptions& globals, int& exitStatus)>;

struct CommandRegistration {
    // `order` fixes the place of the command in the help.
    CommandRegistration(int order, CommandSetup setup);
};

struct RegisteredCommand {
    int order;
    CommandSetup setup;
};
std::vector<RegisteredCommand>& registeredCommands();

}  // namespace servoprog::cli
