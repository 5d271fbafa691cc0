// servoctl diff: the settings in which two parameter files, settings
// documents or the plugged servo differ.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <optional>

#include "cli/CliSession.h"
#include "cli/CommandRegistry.h"
#include "cli/Output.h"
#include "cli/ParameterFileCheck.h"
#include "cli/SettingsDiff.h"
#include "core/files/SettingsDocument.h"
#include "core/params/SettingSet.h"

namespace servoprog::cli {
namespace {

// A side written exactly as this is read from the adapter, never opened as a file.
constexpr const char* kServo = "servo";

// One operand of the comparison; only a side named as a .svo file leaves the first pass with no
// model.
struct Side {
    std::string name;
    std::optional<params::ServoModel> model;  // known before the settings are read: documents and the servo
    params::SettingSet settings;
};

// For a model whose number is 850 this yields "model 850", which the mismatch message below uses.
std::string modelText(params::ServoModel model) { return "model " + std::to_string(params::modelNumber(model)); }

// The parsed values live in shared_ptr storage captured by value, because the callback runs after
// this lambda has returned.
CommandRegistration reg(75, [](CLI::App& app, GlobalOptions& globals, int& exitStatus) {
    auto* cmd = app.add_subcommand("diff", "Show the settings in which two parameter files (.svo), settings documents "
                                           "(.json) or the plugged servo differ");
    auto names = std::make_shared<std::vector<std::string>>();
    // This default applies only when --model is absent and neither side knows its model.
    auto model = std::make_shared<int>(850);
    auto json = std::make_shared<bool>(false);
    // With expected(2), sides[0] is always A and sides[1] is B, which the indexing below relies
    // on.
    cmd->add_option("sides", *names, "A and B: each a .svo file, a .json settings document, or 'servo' (read from the adapter)")
        ->required()
        ->expected(2);
    // The option is kept so the callback can tell a given --model (count() > 0) from the untouched
    // default.
    auto* modelOption = cmd->add_option("--model", *model,
                                        "Servo model whose settings a .svo file holds (default: the other side's, "
                                        "else 850)");
    cmd->add_flag("--json", *json, "Print one JSON object: {\"equal\": ..., \"differences\": [...]}");
    cmd->footer("One line for each setting that differs: NAME: VALUE-IN-A -> VALUE-IN-B. Only settings both sides\n"
                "name are compared (a document may name some; the overload levels count only while overload is\n"
                "on). Level values stored as the same byte are equal. Exit status 0 when the settings are the\n"
                "same, 1 when they differ.\n\n"
                "Examples:\n  servoctl diff tuned.svo servo\n  servoctl diff old.json new.json");
    // There are three passes in a fixed order: documents are loaded and .svo files checked, then
    // the servo is read, then each .svo file is decoded. A .svo file's model may come from the
    // other side, so it must be decoded last.
    cmd->callback([&globals, &exitStatus, names, model, json, modelOption] {
        std::vector<Side> sides;
        for (const std::string& name : *names) {
            Side side{name, std::nullopt, {}};
            if (name == kServo) {
                // None only marks the side as having a model, so the .svo pass skips it; the
                // polled model replaces it below.
                side.model = params::ServoModel::None;  // learnt below
            } else if (files::isSettingsDocumentName(name)) {
                files::SettingsDocument document = requireSettingsDocument(name);
                side.model = document.model;
                side.settings = std::move(document.settings);
            } else {
                // Only the file is checked here; its settings are decoded once a model is chosen,
                // so its model stays empty until then.
                requireParameterFile(name);
            }
            sides.push_back(std::move(side));
        }

        // The servo is read once, whichever side names it.
        std::unique_ptr<CliSession> servo;
        // If both sides name the servo, one session serves both, they get the same settings, and
        // no differences are reported.
        for (Side& side : sides) {
            if (side.name != kServo) continue;
            if (!servo) {
                servo = std::make_unique<CliSession>(globals);
                servo->start();
                servo->requireServoSettings();
            }
            // The model comes from the poll, so a model given with --model does not apply to the
            // servo side.
            side.model = servo->controller().pollState().servoModel;
            side.settings = params::settingSetOf(servo->editor(), *side.model);
        }

        // A .svo file does not say whose settings it holds.
        std::optional<params::ServoModel> known;
        // A side with a known model supplies it; if both know one, the later side's model is used.
        for (const Side& side : sides)
            if (side.model) known = side.model;
        const params::ServoModel fileModel =
            modelOption->count() > 0 || !known ? params::modelFromNumber(*model) : *known;
        for (Side& side : sides) {
            if (side.model) continue;
            // Each .svo file gets its own offline session, so the two files' editors never share
            // state.
            CliSession session(CliSession::Offline{});
            session.openParameterFile(side.name, fileModel);
            side.model = fileModel;
            side.settings = params::settingSetOf(session.editor(), fileModel);
        }
        // Settings of different models are not comparable. For example, --model 855 against a
        // model 850 document is a usage error, not a difference.
        if (*sides[0].model != *sides[1].model) {
            throw CliExit(kExitUsage, sides[0].name + " holds the settings of a " + modelText(*sides[0].model) + ", " +
                                          sides[1].name + " those of a " + modelText(*sides[1].model) +
                                          "; they cannot be compared");
        }

        const auto differences = settingDifferences(*sides[0].model, sides[0].settings, sides[1].settings);
        if (*json) {
            Json list = Json::array();
            for (const auto& d : differences) list.push_back(differenceJson(*sides[0].model, d));
            // When nothing differs, "equal" is true and "differences" is an empty array.
            printJson(Json{{"equal", differences.empty()}, {"differences", list}});
        } else {
            for (const auto& d : differences) std::printf("%s\n", differenceLine(d).c_str());
        }
        // The status is decided by the differences alone, as the footer promises, whichever output
        // form was printed.
        exitStatus = differences.empty() ? kExitOk : kExitFailed;
    });
});

}  // namespace
}  // namespace servoprog::cli
