// servoctl show and set: parameter files without a device, through the same
// Open and Save as the window.
#include <CLI/CLI.hpp>

#include "cli/CliSession.h"
#include "cli/CommandRegistry.h"
#include "cli/Output.h"
#include "cli/Assignments.h"
#include "cli/SettingsOutput.h"

namespace servoprog::cli {
namespace {

// Opens the file into the editor of the model; throws on a file that cannot be read.
void openInto(CliSession& session, const std::string& file, int model) {
    session.controller().assumeServoModel(params::modelFromNumber(model));
    session.view().answerOpen(file);
    if (session.controller().openSettingsFile() != flows::OpenOutcome::Opened) throw CliExit(kExitUsage);
}

// The models whose blocks this tool decodes, by number.
std::vector<int> modelNumbersWithSettings() {
    std::vector<int> numbers;
    for (auto m : modelsWithSettings()) numbers.push_back(params::modelNumber(m));
    return numbers;
}

CLI::Option* addModelOption(CLI::App* cmd, int& model) {
    return cmd->add_option("--model", model, "Servo model whose settings the file holds")
        ->check(CLI::IsMember(modelNumbersWithSettings()))
        ->default_val(850);
}

CommandRegistration showCommand(60, [](CLI::App& app, GlobalOptions&, int& exitStatus) {
    auto* cmd = app.add_subcommand("show", "Decode a parameter file (.svo) as the editor would show it; no device");
    auto file = std::make_shared<std::string>();
    auto model = std::make_shared<int>(850);
    auto json = std::make_shared<bool>(false);
    cmd->add_option("file", *file, "Parameter file")->required();
    addModelOption(cmd, *model);
    cmd->add_flag("--json", *json, "Print one JSON object");
    cmd->footer("Examples:\n  servoctl show tuned.svo\n  servoctl show compact.svo --model 855 --json");
    cmd->callback([&exitStatus, file, model, json] {
        CliSession session(CliSession::Offline{});
        openInto(session, *file, *model);
        Record r;
        r.push_back({"model", std::to_string(*model), true});
        appendSettings(r, session.editor(), params::modelFromNumber(*model));
        printRecord(r, *json);
        exitStatus = kExitOk;
    });
});

CommandRegistration setCommand(70, [](CLI::App& app, GlobalOptions&, int& exitStatus) {
    auto* cmd = app.add_subcommand("set", "Change settings in a parameter file (.svo) in place; no device");
    auto file = std::make_shared<std::string>();
    auto model = std::make_shared<int>(850);
    auto assignments = std::make_shared<std::vector<std::string>>();
    cmd->add_option("file", *file, "Parameter file")->required();
    cmd->add_option("assignments", *assignments, "NAME=VALUE, applied in the order given")->required();
    addModelOption(cmd, *model);
    cmd->footer("Examples:\n  servoctl set tuned.svo angle=120 neutral=-3\n  servoctl set tuned.svo overload=on "
                "l1-pwm=55 l1-time=2.0\n\n" + settingsHelp());
    cmd->callback([&exitStatus, file, model, assignments] {
        checkAssignments(*assignments, {params::modelFromNumber(*model)});
        CliSession session(CliSession::Offline{});
        openInto(session, *file, *model);
        applyAssignments(session.editor(), params::modelFromNumber(*model), *assignments);
        session.view().answerSave(*file);
        exitStatus = session.controller().saveSettingsFile() == flows::SaveOutcome::Saved ? kExitOk : kExitFailed;
    });
});

}  // namespace
}  // namespace servoprog::cli
