// servoctl batch: the programming station.
#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "cli/CommandRegistry.h"
#include "cli/ParameterFileCheck.h"
#include "cli/Station.h"
#include "cli/StationLog.h"
#include "cli/StationSet.h"

namespace servoprog::cli {
namespace {

// Only stores to a lock-free atomic, which is the kind of work a signal handler may do; stations
// notice it between servos.
extern "C" void stopBetweenServos(int) { Station::interrupted = 1; }

// A service manager or a shell's kill ends the station as Ctrl-C does, for
// as long as this lives.
struct StopOnSignals {
    StopOnSignals() {
        std::signal(SIGINT, stopBetweenServos);
        std::signal(SIGTERM, stopBetweenServos);
    }
    // Restores the default action, so a signal after the stations end terminates the program as
    // usual.
    ~StopOnSignals() {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;
};

// The options live in shared_ptrs captured by the callback, because the callback runs after this
// registering lambda has returned.
CommandRegistration reg(90, [](CLI::App& app, GlobalOptions& globals, int& exitStatus) {
    auto* cmd = app.add_subcommand("batch", "Programming station: write (and verify) every servo plugged in, "
                                            "one after the other");
    auto options = std::make_shared<StationOptions>();
    auto firmware = std::make_shared<std::string>();
    auto csv = std::make_shared<std::string>();
    auto eachAdapter = std::make_shared<bool>(false);
    cmd->add_option("file", options->parameterFile, "Parameter file (.svo) written to every servo")->required();
    cmd->add_option("--count", options->count,
                    "Stop after this many servos (on each adapter with --each-adapter; default: until Ctrl-C)");
    cmd->add_flag("--each-adapter", *eachAdapter,
                  "Run one station on every adapter plugged in, all at once (with --device hid, or sim:adapters=N)");
    cmd->add_option("--update", *firmware, "Update each servo's firmware from this .sfw file first");
    cmd->add_flag("--yes", options->confirmUnknownModule,
                  "With --update: update servos whose module cannot be told (otherwise they FAIL)");
    cmd->add_option("--log", *csv, "Append one CSV row per servo to this file; its count goes on from its last row");
    cmd->footer(
        "Each servo plugged into the adapter is written from FILE (Open, then Write, as in the window), read back\n"
        "and compared, and reported in one line: count, name, firmware, manufacture date, PASS or FAIL and why.\n"
        "Then pull it out and plug in the next. A failing servo does not stop the station. Ctrl-C (or SIGTERM)\n"
        "ends it with a total line, once the servo in hand is done. Exit status: 0 all passed, 1 some failed,\n"
        "3 the adapter went away.\n\n"
        "--each-adapter: a station for every free adapter plugged in, each holding its own adapter, all\n"
        "programming at once. Each line is prefixed with its adapter, [SERIAL] or [PATH]; the servos share one\n"
        "count and one log, and one total ends the run. An adapter that goes away ends its own station only.\n"
        "Exit status: 0 all passed, 1 some failed, 3 every adapter went away (or none was free at the start).\n\n"
        "CSV columns: time (UTC), count, name, firmware, date (of manufacture), settings (a hash of the\n"
        "settings written), result, file (FILE as given), adapter (its serial number, else its path),\n"
        "run (one id per station run).\n\n"
        "Example:\n  servoctl batch tuned.svo --count 50 --log station.csv\n"
        "  servoctl batch tuned.svo --update v2.sfw --log station.csv\n"
        "  servoctl batch tuned.svo --each-adapter --log station.csv");
    cmd->callback([&globals, &exitStatus, options, firmware, csv, eachAdapter] {
        namespace fs = std::filesystem;
        std::error_code ec;
        // Checked once here, as Open checks it for every servo, so a file
        // that is no parameter file ends the station before it starts.
        requireParameterFile(options->parameterFile);
        // An empty string means --update was not given; otherwise the file must be a regular file
        // before any servo is touched.
        if (!firmware->empty()) {
            if (!fs::is_regular_file(*firmware, ec)) throw CliExit(kExitUsage, "cannot open file " + *firmware);
            options->firmware = *firmware;
        }
        const char* traceVariable = std::getenv("SERVOPROG_TRACE");
        // Tracing is refused for --each-adapter whether it is asked for by option or by a
        // non-empty SERVOPROG_TRACE variable.
        if (*eachAdapter && (!globals.trace.empty() || (traceVariable != nullptr && *traceVariable != '\0')))
            throw CliExit(kExitUsage, "--each-adapter cannot trace; trace one adapter at a time with "
                                      "--device hid:path=PATH");
        std::optional<StationLog> log;
        // A bad log ends the run with a usage error before any adapter is opened; the run id is
        // drawn once, so every row of this run shares it.
        if (!csv->empty()) log.emplace(*csv, options->parameterFile, newRunId());
        // options->log points into the optional on this callback's stack, so the log outlives
        // every station started below.
        options->log = log ? &*log : nullptr;

        // Numbering continues from the log: a last row with count 41 makes the first servo 42;
        // without a log it starts at 1.
        ServoNumbers numbers((log ? log->lastCount() : 0) + 1);
        // Cleared before each run, so a value left from earlier in the process does not stop the
        // new stations at once.
        Station::interrupted = 0;
        if (*eachAdapter) {
            // The handlers are installed only for this branch's scope, so they cover just the
            // stations' run.
            StopOnSignals stop;
            const StationSetResult set = runStationPerAdapter(globals, *options, numbers);
            std::printf("%s\n", totalLine(set.total).c_str());
            std::fflush(stdout);
            // stations is at least 1 here, since an empty set throws; when every one was lost,
            // exit 3 follows the printed total.
            if (set.adaptersLost == set.stations) throw CliExit(kExitNoAdapter, "every adapter went away");
            exitStatus = set.total.failed == 0 ? kExitOk : kExitFailed;
            return;
        }
        CliSession session(globals);
        // The adapter is connected before the handlers go in, so a Ctrl-C during connecting still
        // has its default action.
        session.connectAdapter();
        StopOnSignals stop;
        const StationResult result = Station(session, *options, numbers, streamLines(stdout)).run();
        std::printf("%s\n", totalLine(result).c_str());
        std::fflush(stdout);
        // The total line has already been printed when a lost adapter turns the exit into 3.
        if (result.adapterLost) throw CliExit(kExitNoAdapter, "the adapter went away");
        exitStatus = result.failed == 0 ? kExitOk : kExitFailed;
    });
});

}  // namespace
}  // namespace servoprog::cli
