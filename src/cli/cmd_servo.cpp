// servoctl read, write and default: the window's three servo commands.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "cli/Assignments.h"
#include "cli/CliSession.h"
#include "cli/CommandRegistry.h"
#include "cli/Output.h"
#include "cli/ParameterFileCheck.h"
#include "cli/SettingsOutput.h"
#include "core/files/FileReplacement.h"
#include "core/files/SettingsDocument.h"
#include "core/files/SvoFile.h"
#include "core/flows/ParameterFiles.h"
#include "core/params/SettingSet.h"
#include "core/params/Settings.h"
#include "core/text/PathText.h"

namespace servoprog::cli {
namespace {

// The servo's settings as a settings document, with where they came from.
files::SettingsDocument servoDocument(CliSession& session) {
    const auto& poll = session.controller().pollState();
    files::ServoDescription servo{poll.servoName, poll.servoFirmware, {}};
    // Read finds a manufacture date only in a block of the standard layout.
    if (params::codecOf(poll.servoModel) == params::BlockCodec::Standard) servo.manufactured = files::isoDate(poll.servoManufacture);
    return {poll.servoModel, servo, params::settingSetOf(session.editor(), poll.servoModel)};
}

std::string modelText(params::ServoModel model) { return "model " + std::to_string(params::modelNumber(model)); }

void identityFields(Record& r, CliSession& session) {
    const auto& poll = session.controller().pollState();
    // Read finds a manufacture date only in a block of the standard layout.
    r.push_back({"model", std::to_string(params::modelNumber(poll.servoModel)), true});
    r.push_back({"firmware", poll.servoFirmware});
    r.push_back({"name", poll.servoName});
    if (params::codecOf(poll.servoModel) == params::BlockCodec::Standard) r.push_back({"manufacture", poll.servoManufacture});
}

// Whether read -o can replace `path`, found out before the device is opened
// (the check creates its temporary file and removes it again), so that a
// target that cannot be written ends the command before the servo is read.
void checkOutput(const std::string& path) {
    files::FileReplacement probe{text::pathFromText(path)};
    const files::ReplaceResult opened = probe.open();
    if (opened == files::ReplaceResult::Ok) return;
    // Naming something that is no file to replace is a usage error; the rest are failures.
    const bool usage = opened == files::ReplaceResult::NotAFile || opened == files::ReplaceResult::OpenStream;
    throw CliExit(usage ? kExitUsage : kExitFailed, flows::saveErrorText(opened, probe, path));
}

void saveBlock(const std::string& path, params::ParameterBlock block) {
    if (files::saveSvo(text::pathFromText(path), block, [] {}) != files::SvoResult::Ok) {
        throw CliExit(kExitFailed, "cannot write file " + path + "; nothing was changed there");
    }
}

CommandRegistration readCommand(20, [](CLI::App& app, GlobalOptions& globals, int& exitStatus) {
    auto* cmd = app.add_subcommand("read", "Read the servo's identity and settings (the Read command)");
    auto out = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    cmd->add_option("-o,--output", *out, "Also save the servo's 95-byte block to this .svo file");
    cmd->add_flag("--json", *json, "Print the settings document (JSON) that write and set --from take back");
    cmd->footer("Examples:\n  servoctl read\n  servoctl read -o my-servo.svo\n  servoctl read --json > my-servo.json");
    cmd->callback([&globals, &exitStatus, out, json] {
        if (!out->empty()) checkOutput(*out);
        CliSession session(globals);
        session.start();
        const auto outcome = session.controller().readSettings();
        // A 760 is read but not decoded: its identity and raw block still come out.
        if (outcome != flows::ReadOutcome::Ok && outcome != flows::ReadOutcome::NotDecoded) {
            exitStatus = session.fail();
            return;
        }
        const auto model = session.controller().pollState().servoModel;
        if (*json) {
            printJsonText(files::settingsDocumentText(servoDocument(session)));
        } else {
            Record r;
            identityFields(r, session);
            appendSettings(r, session.editor(), model);
            printRecord(r, false);
        }
        if (!out->empty()) saveBlock(*out, session.controller().lastReadBlock());
        exitStatus = kExitOk;
    });
});

CommandRegistration writeCommand(30, [](CLI::App& app, GlobalOptions& globals, int& exitStatus) {
    auto* cmd = app.add_subcommand("write", "Write settings to the servo: open a .svo file into the editor, give it a "
                                            "settings document (.json) and/or change editor values, then the Write command");
    auto file = std::make_shared<std::string>();
    auto sets = std::make_shared<std::vector<std::string>>();
    auto verify = std::make_shared<bool>(false);
    cmd->add_option("file", *file,
                    "Parameter file (.svo) to open first, as the Open button does; or a settings document (.json), "
                    "whose settings are given to the servo's own");
    cmd->add_option("--set", *sets, "Change a setting before writing (NAME=VALUE, repeatable, in order)");
    cmd->add_flag("--verify", *verify, "Read the block back afterwards and compare (exit 1 on a difference)");
    cmd->footer("A .svo file is written whole. A settings document (as read --json prints it) and --set change only\n"
                "the settings they name; when the servo holds every one of them already, nothing is written.\n\n"
                "Examples:\n  servoctl write tuned.svo --verify\n  servoctl write tuned.json\n  servoctl write --set "
                "angle=120 --set soft-start=on\n  servoctl write tuned.svo --set neutral=-4\n\n" + settingsHelp());
    cmd->callback([&globals, &exitStatus, file, sets, verify] {
        if (file->empty() && sets->empty()) {
            throw CliExit(kExitUsage, "write needs a FILE.svo, a SETTINGS.json or --set NAME=VALUE");
        }
        std::optional<files::SettingsDocument> document;
        if (!file->empty() && files::isSettingsDocumentName(*file)) document = requireSettingsDocument(*file);
        else if (!file->empty()) requireParameterFile(*file);
        checkAssignments(*sets, document ? std::vector{document->model} : modelsWithSettings());
        CliSession session(globals);
        session.start();
        auto& controller = session.controller();
        // The editor must hold whole settings before some of them change: the
        // file's, or else the servo's own, so only what was asked changes.
        bool changed = true;  // a .svo file is written whole
        if (!file->empty() && !document) {
            session.view().answerOpen(*file);
            if (controller.openSettingsFile() != flows::OpenOutcome::Opened) throw CliExit(kExitUsage);
        } else {
            session.requireServoSettings();
            changed = false;
        }
        const auto model = controller.pollState().servoModel;
        if (document) {
            if (document->model != model) {
                throw CliExit(kExitUsage, *file + " holds the settings of a " + modelText(document->model) +
                                              " servo; the servo in the adapter is a " + modelText(model) +
                                              "; nothing was written");
            }
            session.view().answerOpen(*file);
            const auto opened = controller.openSettingsFile();
            if (!flows::holdsFileSettings(opened)) throw CliExit(kExitUsage);
            changed = opened == flows::OpenOutcome::Opened;
        }
        if (!sets->empty() && params::settingsFor(model).empty()) {
            // A fact of the device, not of the command line: exit 1.
            throw CliExit(kExitFailed, model == params::ServoModel::None
                                        ? "no servo this tool knows is in the adapter; nothing was written"
                                        : "the settings of a " + modelText(model) +
                                                        " servo cannot be changed by this tool; nothing was written");
        }
        if (!sets->empty()) {
            const AssignmentsApplied applied = applyAssignments(session.editor(), model, *sets);
            for (const auto& note : applied.notes) session.view().note(note);
            changed = changed || applied.changed;
        }
        if (!changed) {
            session.view().note("Nothing to write: the servo holds these settings already.");
            exitStatus = kExitOk;
            return;
        }

        if (controller.writeSettings() != flows::WriteOutcome::Ok) {
            exitStatus = session.fail();
            return;
        }
        if (*verify) {
            const auto v = controller.verifyWrite();
            if (!v.ok()) {
                std::fprintf(stderr, "Verify: %s\n", v.problem().c_str());  // an error: also when quiet
                rememberProblem("Verify: " + v.problem());
                exitStatus = kExitFailed;
                return;
            }
            session.view().note("Verify: OK");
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
        // Whether a recognised servo knows Default is decided from its block,
        // so make sure that was read. Without a recognised servo, or after a
        // poll that got no answer, the flow decides as the window's button does.
        const auto& poll = session.controller().pollState();
        if (poll.servoPresent && !poll.pollBusy) session.requireServoSettings();
        switch (session.controller().restoreDefaults()) {
        case flows::DefaultOutcome::Ok:
            exitStatus = kExitOk;
            return;
        case flows::DefaultOutcome::NotReady:
            throw CliExit(kExitFailed, "the adapter did not answer the servo poll; nothing was sent");
        case flows::DefaultOutcome::NotAvailable:
            throw CliExit(kExitFailed, "this servo does not know the Default command (only an 850 made in July 2020 "
                                       "or later does); nothing was sent");
        case flows::DefaultOutcome::Failed:
            break;
        }
        exitStatus = session.fail();
    });
});

}  // namespace
}  // namespace servoprog::cli
