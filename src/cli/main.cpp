// servoctl: the servo programmer's command line. It drives the same flows as
// the window; status lines go to stderr exactly as the window logs them, data
// to stdout.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "cli/CommandRegistry.h"
#include "cli/CompletionWords.h"
#include "cli/SettingsOutput.h"
#include "cli/Suggestion.h"
#include "devices/DeviceFactory.h"
#include "core/files/NewFile.h"
#include "servoprog/BuildSettings.h"
#include "core/text/Printable.h"

using namespace servoprog::cli;

namespace {

// The long option names that `app` takes, with their dashes.
void addOptionNames(const CLI::App& app, std::vector<std::string>& names) {
    for (const CLI::Option* option : app.get_options()) {
        for (const auto& name : option->get_lnames()) names.push_back("--" + name);
    }
}

// A word of the command line that CLI11 could not place, said in the user's
// terms with the name that was probably meant; empty when there is none.
std::string unplacedWord(const CLI::App& app, const CLI::ParseError& error) {
    const std::vector<std::string> unplaced = app.remaining(true);
    const auto chosen = app.get_subcommands();
    for (const auto& word : unplaced) {
        if (word.size() > 1 && word[0] == '-') {
            const std::string option = word.substr(0, word.find('='));
            std::vector<std::string> names;
            addOptionNames(app, names);
            std::string help = "servoctl --help";
            if (!chosen.empty()) {
                addOptionNames(*chosen.front(), names);
                help = "servoctl " + chosen.front()->get_name() + " --help";
            }
            return "unknown option '" + option + "'" + suggestion(option, names, " (" + help + " lists them)");
        }
        if (chosen.empty()) {
            std::vector<std::string> commands;
            for (const CLI::App* command : app.get_subcommands({})) commands.push_back(command->get_name());
            return "unknown command '" + word + "'" + suggestion(word, commands, " (servoctl --help lists them)");
        }
    }
    const bool commandMissing = chosen.empty() && dynamic_cast<const CLI::RequiredError*>(&error) != nullptr;
    if (commandMissing && unplaced.empty()) return "a command is required (servoctl --help lists them)";
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    servoprog::files::letWritesFailAtTheFileSizeLimit();
    CLI::App app{"servoctl - program digital hobby servos through the USB programming adapter"};
    app.name("servoctl");  // the usage lines then read "servoctl [OPTIONS]", "servoctl read [OPTIONS]"
    app.set_version_flag("--version", std::string("servoctl ") + std::string(servoprog::build::kVersion));
    app.require_subcommand(1);
    app.fallthrough();
    // Options are -x and --name on every platform. CLI11 would take /name as
    // an option on Windows, and with it every absolute path written with /.
    app.allow_windows_style_options(false);

    GlobalOptions globals;
    globals.deviceUri = servoprog::devices::defaultDeviceUri();
    app.add_option("--device", globals.deviceUri,
                   "Device URI: hid (the first free USB adapter), hid:path=PATH or hid:serial=SERIAL (one of "
                   "several; servoctl list shows them), sim[:options] (simulated adapter), unix:PATH")
        ->envname("SERVOPROG_DEVICE");
    app.add_option("--timeout", globals.timeoutMs, "Bound on every wait for a reply, in milliseconds")
        ->check(CLI::Range(1u, 600000u));
    app.add_flag("-q,--quiet", globals.quiet, "Errors only on stderr (no status lines, no progress)");
    app.add_option("--trace", globals.trace,
                   "Write every report sent and received, in hex with a millisecond timestamp and the command's "
                   "name, to stderr (--trace) or FILE (--trace=FILE); also $SERVOPROG_TRACE=FILE")
        ->type_name("[=FILE]");

    app.footer("\n" + settingsHelp() +
               "\nExit status: 0 success; 1 the command failed (its status line says why); 2 usage error or bad\n"
               "input file; 3 no adapter, the adapter is in use by another program, or it failed its check.\n\n"
               "Examples:\n"
               "  servoctl --device sim info               try it on the simulated adapter\n"
               "  servoctl read -o tuned.svo               save the servo's settings\n"
               "  servoctl set tuned.svo angle=120 ssr=on  edit the file\n"
               "  servoctl write tuned.svo --verify        program a servo from it\n"
               "  servoctl diff tuned.svo servo            what the plugged servo holds otherwise\n"
               "  servoctl read --json > tuned.json        the settings as a document to keep and compare\n"
               "  servoctl batch tuned.svo --log run.csv   program servo after servo\n"
               "Run 'servoctl COMMAND --help' for a command's options.");

    int exitStatus = kExitOk;
    auto& commands = registeredCommands();
    std::stable_sort(commands.begin(), commands.end(),
                     [](const RegisteredCommand& a, const RegisteredCommand& b) { return a.order < b.order; });
    for (auto& command : commands) command.setup(app, globals, exitStatus);
    // Hidden: the words the build puts into the shell completion scripts.
    app.add_flag_callback("--completion-words", [&app] {
           std::cout << completionWords(app);
           throw CliExit(kExitOk);
       })
        ->group("")
        ->trigger_on_parse();

    // "--trace" alone means stderr; CLI11 options take a value, so say it.
    std::vector<std::string> args(argv + 1, argv + argc);
    for (auto& a : args) {
        if (a == "--trace") a = "--trace=-";
    }
    std::reverse(args.begin(), args.end());  // CLI11 takes them last first

    // With --json anywhere, errors come out as JSON on stdout too.
    reportErrorsAsJson(std::find(args.begin(), args.end(), "--json") != args.end());
    const auto fail = [](int status, const std::string& message) {
        std::cerr << "Error: " << servoprog::text::printable(message) << "\n";
        finishJsonReport(status, message);
        return status;
    };

    try {
        app.parse(args);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        if (const std::string unplaced = unplacedWord(app, e); !unplaced.empty()) return fail(kExitUsage, unplaced);
        fail(kExitUsage, e.what());
        std::cerr << "Run 'servoctl --help' for usage.\n";
        return kExitUsage;
    } catch (const CliExit& e) {
        if (e.what()[0] != '\0') return fail(e.status, e.what());
        finishJsonReport(e.status, {});
        return e.status;
    } catch (const std::exception& e) {
        return fail(kExitFailed, e.what());
    }
    finishJsonReport(exitStatus, {});
    return exitStatus;
}
