// servoctl show and set: parameter files without a device, through the same
// Open and Save as the window.
#include <CLI/CLI.hpp>

#include <optional>

#include "cli/CliSession.h"
#include "cli/CommandRegistry.h"
#include "cli/Output.h"
#include "cli/Assignments.h"
#include "cli/ParameterFileCheck.h"
#include "cli/SettingsOutput.h"
#include "core/files/SettingsDocument.h"
#include "core/params/SettingSet.h"

namespace servoprog::cli {
namespace {

// The models whose blocks this tool decodes, by number.
std::vector<int> modelNumbersWithSettings() {
    std::vector<int> numbers;
    // These numbers are the only ones --model accepts; any other number is refused before a
    // callback runs.
    for (auto m : modelsWithSettings()) numbers.push_back(params::modelNumber(m));
    return numbers;
}

// The option is returned so set can ask whether --model was given. When --model is absent, 850
// stands.
CLI::Option* addModelOption(CLI::App* cmd, int& model) {
    return cmd->add_option("--model", model, "Servo model whose settings the file holds")
        ->check(CLI::IsMember(modelNumbersWithSettings()))
        ->default_val(850);
}

CommandRegistration showCommand(60, [](CLI::App& app, GlobalOptions&, int& exitStatus) {
    auto* cmd = app.add_subcommand("show", "Decode a parameter file (.svo) as the editor would show it; no device");
    // The option values sit in shared_ptr storage captured by the callback, which outlives this
    // registration lambda.
    auto file = std::make_shared<std::string>();
    auto model = std::make_shared<int>(850);
    auto json = std::make_shared<bool>(false);
    cmd->add_option("file", *file, "Parameter file")->required();
    addModelOption(cmd, *model);
    cmd->add_flag("--json", *json, "Print the settings document (JSON) that write and set --from take back");
    cmd->footer("Examples:\n  servoctl show tuned.svo\n  servoctl show compact.svo --model 855 --json");
    cmd->callback([&exitStatus, file, model, json] {
        CliSession session(CliSession::Offline{});
        // The file is decoded as the chosen model; a file of another model is still decoded under
        // this one.
        session.openParameterFile(*file, params::modelFromNumber(*model));
        const auto servoModel = params::modelFromNumber(*model);
        if (*json) {
            // The document is built from the model and the decoded settings, with its middle field
            // left empty, so its text can be fed back to set --from.
            printJsonText(files::settingsDocumentText({servoModel, std::nullopt, params::settingSetOf(session.editor(), servoModel)}));
        } else {
            Record r;
            // The model row carries the number as given on the command line, ahead of the decoded
            // settings.
            r.push_back({"model", std::to_string(*model), true});
            appendSettings(r, session.editor(), servoModel);
            printRecord(r, false);
        }
        exitStatus = kExitOk;
    });
});

// The file is changed in place: it is opened and saved back under the same name.
CommandRegistration setCommand(70, [](CLI::App& app, GlobalOptions&, int& exitStatus) {
    auto* cmd = app.add_subcommand("set", "Change settings in a parameter file (.svo) in place; no device");
    auto file = std::make_shared<std::string>();
    auto model = std::make_shared<int>(850);
    auto from = std::make_shared<std::string>();
    auto assignments = std::make_shared<std::vector<std::string>>();
    cmd->add_option("file", *file, "Parameter file")->required();
    cmd->add_option("assignments", *assignments, "NAME=VALUE, applied in the order given");
    auto* modelOption = addModelOption(cmd, *model);
    cmd->add_option("--from", *from, "Settings document (.json) whose settings are given to the file first; "
                                     "its model is the file's");
    cmd->footer("A value the file holds already is accepted as it is, also outside the range a user may type;\n"
                "when the file holds every value given, it is left untouched.\n\n"
                "Examples:\n  servoctl set tuned.svo angle=120 neutral=-3\n  servoctl set tuned.svo overload=on "
                "l1-pwm=55 l1-time=2.0\n  servoctl set tuned.svo --from tuned.json\n\n" + settingsHelp());
    cmd->callback([&exitStatus, file, model, from, assignments, modelOption] {
        // Without assignments or a document there is nothing to apply, so the file is not even
        // opened.
        if (assignments->empty() && from->empty()) throw CliExit(kExitUsage, "set needs NAME=VALUE or --from SETTINGS.json");
        std::optional<files::SettingsDocument> document;
        if (!from->empty()) {
            document = requireSettingsDocument(*from);
            const int documentModel = params::modelNumber(document->model);
            // The clash is checked only when --model was given. Otherwise the default 850 is
            // simply overwritten by the document's model; for example, a model 855 document makes
            // the file decoded as model 855.
            if (modelOption->count() > 0 && documentModel != *model) {
                throw CliExit(kExitUsage, *from + " holds the settings of a model " + std::to_string(documentModel) +
                                              " servo, not of a model " + std::to_string(*model));
            }
            *model = documentModel;
        }
        const auto servoModel = params::modelFromNumber(*model);
        // Names and values are checked before the file is opened, so a bad assignment fails
        // without touching it. WhenHeld lets a value the file already holds pass outside the typed
        // range.
        checkAssignments(*assignments, {servoModel}, RangeCheck::WhenHeld);
        CliSession session(CliSession::Offline{});
        session.openParameterFile(*file, params::modelFromNumber(*model));
        bool changed = false;
        // The document is applied before the assignments, so NAME=VALUE wins over the document for
        // the same setting.
        if (document) {
            const params::SettingSetChange change = params::applySettingSet(session.editor(), servoModel, document->settings);
            // A document that cannot be applied stops the command before any assignment runs or
            // anything is saved.
            if (!change.ok) throw CliExit(kExitUsage, *from + ": " + change.error);
            for (const auto& note : change.notes) session.view().note(note);
            changed = change.changed;
        }
        // Assignments apply in the order given, so a later assignment to the same setting
        // overrides an earlier one.
        const AssignmentsApplied applied = applyAssignments(session.editor(), servoModel, *assignments);
        for (const auto& note : applied.notes) session.view().note(note);
        if (!changed && !applied.changed) {
            // Saving would encode the settings afresh and could still change
            // bytes that no setting shows; nothing was asked of them.
            session.view().note("Nothing to change: " + *file + " holds these settings already.");
            exitStatus = kExitOk;
            return;
        }
        // The view is handed the file's own name for the save that follows, so the save goes back
        // to the file that was opened.
        session.view().answerSave(*file);
        // Any save outcome other than Saved counts as failure.
        exitStatus = session.controller().saveSettingsFile() == flows::SaveOutcome::Saved ? kExitOk : kExitFailed;
    });
});

}  // namespace
}  // namespace servoprog::cli
