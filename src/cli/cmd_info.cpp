// servoctl info: the adapter and the servo in it.
#include <CLI/CLI.hpp>

#include "cli/CliSession.h"
#include "cli/CommandRegistry.h"
#include "cli/Output.h"

namespace servoprog::cli {
namespace {

CommandRegistration reg(10, [](CLI::App& app, GlobalOptions& globals, int& exitStatus) {
    auto* cmd = app.add_subcommand("info", "Show the adapter's product string and the servo's model, firmware, "
                                           "name and manufacture date");
    auto json = std::make_shared<bool>(false);
    cmd->add_flag("--json", *json, "Print one JSON object");
    cmd->footer("Example:\n  servoctl --device sim info\n  servoctl info --json");
    cmd->callback([&globals, &exitStatus, json] {
        CliSession session(globals);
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

        Record r;
        r.push_back({"adapter", link.adapterDevice ? link.adapterDevice->productString() : ""});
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
        printRecord(r, *json);
        exitStatus = kExitOk;
    });
});

}  // namespace
}  // namespace servoprog::cli
