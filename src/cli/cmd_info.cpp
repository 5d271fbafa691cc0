// servoctl info: the adapter and the servo in it.
#include <CLI/CLI.hpp>

#include "cli/CliSession.h"
#include "cli/CommandRegistry.h"
#include "cli/Output.h"
#include "core/files/SettingsDocument.h"

namespace servoprog::cli {
namespace {

// {"format": 1, "adapter": {...}, "model": 850, "servo": {...}}: the keys of
// the settings document, so one reader takes both.
Json infoJson(const std::string& product, const flows::PollState& poll) {
    Json json;
    json["format"] = files::kSettingsDocumentFormat;
    // The mode is the constant 6, not a value read from the adapter.
    json["adapter"] = {{"product", product}, {"mode", 6}};
    // 0 stands for no servo, and "servo" then becomes null, so a reader can test either key.
    json["model"] = poll.servoPresent ? params::modelNumber(poll.servoModel) : 0;
    if (!poll.servoPresent) {
        json["servo"] = nullptr;
        return json;
    }
    const std::string manufactured = files::isoDate(poll.servoManufacture);
    json["servo"] = {{"name", poll.servoName},
                     {"firmware", poll.servoFirmware},
                     {"manufactured", manufactured.empty() ? Json() : Json(manufactured)},
                     {"default-available", poll.defaultAvailable}};
    return json;
}

CommandRegistration reg(10, [](CLI::App& app, GlobalOptions& globals, int& exitStatus) {
    auto* cmd = app.add_subcommand("info", "Show the adapter's product string and the servo's model, firmware, "
                                           "name and manufacture date");
    auto json = std::make_shared<bool>(false);
    cmd->add_flag("--json", *json, "Print one JSON object, shaped as the settings document without its settings");
    cmd->footer("Example:\n  servoctl --device sim info\n  servoctl info --json");
    cmd->callback([&globals, &exitStatus, json] {
        CliSession session(globals);
        // Only these two outcomes end the command. Every other outcome, including an empty
        // adapter, goes on and is reported.
        switch (session.start()) {
        case flows::PollOutcome::NoAnswer:
            throw CliExit(kExitFailed, "the adapter did not answer the servo poll");
        case flows::PollOutcome::PlugInReadFailed:
            throw CliExit(kExitFailed, "the servo did not answer the read of its settings (name and manufacture date)");
        default:
            break;
        }
        const auto& link = session.controller().linkState();
        const auto& poll = session.controller().pollState();

        // With no adapter device the product is empty, not an error.
        const std::string product = link.adapterDevice ? link.adapterDevice->productString() : "";
        if (*json) {
            printJson(infoJson(product, poll));
            exitStatus = kExitOk;
            return;
        }
        Record r;
        r.push_back({"adapter", product});
        // As in the JSON, the mode is fixed at 6.
        r.push_back({"adapter-mode", "6", true});
        if (!poll.servoPresent) {
            r.push_back({"servo", "none"});
        } else {
            r.push_back({"servo", "present"});
            r.push_back({"model", std::to_string(params::modelNumber(poll.servoModel)), true});
            r.push_back({"firmware", poll.servoFirmware});
            r.push_back({"name", poll.servoName});
            r.push_back({"manufacture", poll.servoManufacture});
            r.push_back({"default-available", poll.defaultAvailable ? "yes" : "no"});
        }
        // *json is always false here, since the JSON form returned above.
        printRecord(r, *json);
        exitStatus = kExitOk;
    });
});

}  // namespace
}  // namespace servoprog::cli
