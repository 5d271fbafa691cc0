// servoctl read, write and default: the window's three servo commands.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "CliSession.h"
#include "CommandRegistry.h"
#include "Output.h"
#include "SettingsOutput.h"
#include "files/SvoFile.h"

namespace servoprog::cli {
namespace {

// The line the command appended, or empty when it appended none.
std::string newLine(const CliView& view, std::size_t before) {
    return view.lineCount() > before ? view.lines().back() : std::string();
}

void requireIdleAdapter(CliSession& session) {
    if (session.controller().pollState().PollBusy) {
        throw CliExit(kExitFailed, "the adapter did not answer the servo poll");
    }
}

void identityFields(Record& r, CliSession& session) {
    const auto& poll = session.controller().pollState();
    // Read writes the standard page's firmware label for every model, and the
    // date only for an 850.
    r.push_back({"model", std::to_string(poll.ServoModel), true});
    r.push_back({"firmware", session.view().labelValue(InfoLabel::StdFirm)});
    r.push_back({"name", poll.ServoName});
    if (poll.ServoModel == 850) r.push_back({"manufacture", session.view().labelValue(InfoLabel::StdManuf)});
}

void saveBlock(const std::string& path, std::array<std::uint8_t, 95> block) {
    if (files::saveSvo(path, block, [] {}) != files::SvoResult::Ok) {
        throw CliExit(kExitFailed, "cannot write file " + path + "; nothing was changed there");
    }
}

CommandRegistration readCommand(20, [](CLI::App& app, GlobalOptions& globals, int& exitStatus) {
    auto* cmd = app.add_subcommand("read", "Read the servo's identity and settings (the Read command)");
    auto out = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    cmd->add_option("-o,--output", *out, "Also save the servo's 95-byte block to this .svo file");
    cmd->add_flag("--json", *json, "Print one JSON object");
    cmd->footer("Examples:\n  servoctl read\n  servoctl read -o my-servo.svo --json");
    cmd->callback([&globals, &exitStatus, out, json] {
        CliSession session(globals);
        session.start();
        requireIdleAdapter(session);
        const auto before = session.view().lineCount();
        session.controller().imgReadClick();
        const int model = session.controller().pollState().ServoModel;
        const std::string line = newLine(session.view(), before);
        if (!(line == "Success read parameter!" || (line.empty() && model == 760))) {
            exitStatus = kExitFailed;
            return;
        }
        Record r;
        identityFields(r, session);
        appendSettings(r, session.editor(), model);
        printRecord(r, *json);
        if (!out->empty()) saveBlock(*out, session.controller().lastReadBlock());
        exitStatus = kExitOk;
    });
});

CommandRegistration writeCommand(30, [](CLI::App& app, GlobalOptions& globals, int& exitStatus) {
    auto* cmd = app.add_subcommand("write", "Write settings to the servo: open a .svo file into the editor "
                                            "and/or change editor values, then the Write command");
    auto file = std::make_shared<std::string>();
    auto sets = std::make_shared<std::vector<std::string>>();
    auto verify = std::make_shared<bool>(false);
    cmd->add_option("file", *file, "Parameter file (.svo) to open first, as the Open button does");
    cmd->add_option("--set", *sets, "Change a setting before writing (NAME=VALUE, repeatable, in order)");
    cmd->add_flag("--verify", *verify, "Read the block back afterwards and compare (exit 1 on a difference)");
    cmd->footer("Examples:\n  servoctl write tuned.svo --verify\n  servoctl write --set angle=120 --set "
                "soft-start=on\n  servoctl write tuned.svo --set neutral=-4\n\n" + settingsHelp());
    cmd->callback([&globals, &exitStatus, file, sets, verify] {
        if (file->empty() && sets->empty()) throw CliExit(kExitUsage, "write needs a FILE.svo or --set NAME=VALUE");
        CliSession session(globals);
        session.start();
        requireIdleAdapter(session);
        auto& controller = session.controller();
        // The editor starts from the servo's own settings, as in the window after plug-in.
        if (!file->empty()) {
            session.view().answerOpen(*file);
            const auto errors = session.view().errors().size();
            controller.imgOpenClick();
            if (session.view().errors().size() != errors) throw CliExit(kExitUsage);
        }
        if (!sets->empty()) applyAssignments(session.editor(), controller.pollState().ServoModel, *sets);

        const auto before = session.view().lineCount();
        controller.img5Click();
        if (newLine(session.view(), before) != "Success write parameter!") {
            exitStatus = kExitFailed;
            return;
        }
        if (*verify) {
            const auto v = controller.verifyWrite();
            if (!v.readBack) {
                std::fprintf(stderr, "Verify: cannot read the block back\n");
                exitStatus = kExitFailed;
                return;
            }
            if (!v.ok()) {
                std::fprintf(stderr, "Verify: byte %d reads back 0x%02X, 0x%02X was written\n",
                             v.firstDifference, v.stored, v.written);
                exitStatus = kExitFailed;
                return;
            }
            std::fprintf(stderr, "Verify: OK\n");
        }
        exitStatus = kExitOk;
    });
});

CommandRegistration defaultCommand(40, [](CLI::App& app, GlobalOptions& globals, int& exitStatus) {
    auto* cmd = app.add_subcommand("default", "Restore the servo's factory settings (the Default command)");
    cmd->footer("Example:\n  servoctl default");
    cmd->callback([&globals, &exitStatus] {
        CliSession session(globals);
        session.start();
        requireIdleAdapter(session);
        const auto before = session.view().lineCount();
        session.controller().vgcrnrbtnCornerButton9Click();
        exitStatus = newLine(session.view(), before) == "Success to default!" ? kExitOk : kExitFailed;
    });
});

}  // namespace
}  // namespace servoprog::cli
