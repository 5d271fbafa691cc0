// servoctl batch: the programming station.
#include <CLI/CLI.hpp>

#include <array>
#include <csignal>
#include <cstdint>
#include <filesystem>

#include "cli/CommandRegistry.h"
#include "cli/Station.h"
#include "core/flows/ParameterFiles.h"

namespace servoprog::cli {
namespace {

extern "C" void stopBetweenServos(int) { Station::interrupted = 1; }

CommandRegistration reg(90, [](CLI::App& app, GlobalOptions& globals, int& exitStatus) {
    auto* cmd = app.add_subcommand("batch", "Programming station: write (and verify) every servo plugged in, "
                                            "one after the other");
    auto options = std::make_shared<StationOptions>();
    auto firmware = std::make_shared<std::string>();
    auto csv = std::make_shared<std::string>();
    cmd->add_option("file", options->parameterFile, "Parameter file (.svo) written to every servo")->required();
    cmd->add_option("--count", options->count, "Stop after this many servos (default: until Ctrl-C)");
    cmd->add_option("--update", *firmware, "Update each servo's firmware from this .sfw file first");
    cmd->add_flag("--yes", options->confirmUnknownModule,
                  "With --update: update servos whose module cannot be told (otherwise they FAIL)");
    cmd->add_option("--log", *csv, "Append one CSV row per servo to this file");
    cmd->footer(
        "Each servo plugged into the adapter is written from FILE (Open, then Write, as in the window), read back\n"
        "and compared, and reported in one line: count, name, firmware, manufacture date, PASS or FAIL and why.\n"
        "Then pull it out and plug in the next. A failing servo does not stop the station. Ctrl-C between servos\n"
        "ends it with a total line. Exit status: 0 all passed, 1 some failed, 3 the adapter went away.\n\n"
        "Example:\n  servoctl batch tuned.svo --count 50 --log station.csv\n"
        "  servoctl batch tuned.svo --update v2.sfw --log station.csv");
    cmd->callback([&globals, &exitStatus, options, firmware, csv] {
        namespace fs = std::filesystem;
        std::error_code ec;
        // Checked once here, as Open checks it for every servo, so a file
        // that is no parameter file ends the station before it starts.
        params::ParameterBlock scratch{};
        const files::SvoRead read = files::readSvo(options->parameterFile, scratch);
        if (read.result != files::SvoRead::Ok) {
            throw CliExit(kExitUsage, flows::openErrorText(read, options->parameterFile));
        }
        if (!firmware->empty()) {
            if (!fs::is_regular_file(*firmware, ec)) throw CliExit(kExitUsage, "cannot open file " + *firmware);
            options->firmware = *firmware;
        }
        if (!csv->empty()) options->csvLog = *csv;

        CliSession session(globals);
        session.connectAdapter();
        Station::interrupted = 0;
        std::signal(SIGINT, stopBetweenServos);
        const StationResult result = Station(session, *options).run();
        std::signal(SIGINT, SIG_DFL);
        if (result.adapterLost) throw CliExit(kExitNoAdapter, "the adapter went away");
        exitStatus = result.failed == 0 ? kExitOk : kExitFailed;
    });
});

}  // namespace
}  // namespace servoprog::cli
