// servoctl list: every adapter plugged in, with the mode it reports.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "cli/CliSession.h"
#include "cli/CommandRegistry.h"
#include "cli/RecordList.h"
#include "core/flows/AdapterListing.h"

namespace servoprog::cli {
namespace {

using Access = link::AdapterSighting::Access;

// USB string descriptors hold at most 126 characters; a device that claims
// more is cut there, so that it cannot flood the listing.
constexpr std::size_t kMaxDeviceText = 126;

// A 200-character product string becomes its first 126 characters plus "...", 129 characters in
// all.
std::string bounded(const std::string& text) {
    return text.size() <= kMaxDeviceText ? text : text.substr(0, kMaxDeviceText) + "...";
}

struct AccessWords {
    Access access;
    const char* state;  // the JSON "state"
};
// An Access value missing from this table is shown as "?" by stateOf.
constexpr AccessWords kAccessWords[] = {
    {Access::Free, "free"},
    {Access::InUse, "in use"},
    {Access::Denied, "no access"},
};

const char* stateOf(Access access) {
    for (const auto& w : kAccessWords)
        if (w.access == access) return w.state;
    return "?";
}

// The last column of a text line: the mode, or why there is none.
std::string modeColumn(const flows::ListedAdapter& a) {
    // An adapter that is not free has no readable mode, so its access state fills the column
    // instead.
    if (a.access != Access::Free) return stateOf(a.access);
    // A free adapter with no mode did not answer the mode read.
    return a.mode ? "mode " + std::to_string(*a.mode) : "no answer";
}

Record textRecord(const flows::ListedAdapter& a) {
    // In text form an empty serial becomes "-", so the columns stay aligned; JSON keeps it as "".
    return {{"path", bounded(a.info.key)},
            {"serial", a.info.serial.empty() ? "-" : bounded(a.info.serial)},
            {"product", bounded(a.info.product)},
            {"mode", modeColumn(a)}};
}

Record jsonRecord(const flows::ListedAdapter& a) {
    return {{"path", bounded(a.info.key)},
            {"serial", bounded(a.info.serial)},
            {"product", bounded(a.info.product)},
            {"mode", a.mode ? std::to_string(*a.mode) : "null", true},
            {"state", stateOf(a.access)}};
}

CommandRegistration reg(5, [](CLI::App& app, GlobalOptions& globals, int& exitStatus) {
    auto* cmd = app.add_subcommand("list", "List every adapter plugged in: path, serial number, product string "
                                           "and mode");
    auto json = std::make_shared<bool>(false);
    cmd->add_flag("--json", *json, "Print one JSON array");
    cmd->footer(
        "One line per adapter: its path, its serial number (- when it has none), its product string, and the\n"
        "mode it reports (mode 6 serves the servo commands; mode 0 is left by a firmware update), or 'in use'\n"
        "when another program holds it, 'no access' when this user may not open it, 'no answer' when it did\n"
        "not answer. Listing only reads each adapter's mode; it changes nothing. Choose one of them with\n"
        "--device hid:path=PATH or --device hid:serial=SERIAL. Exit status 0, also when none is plugged in.\n\n"
        "JSON: an array of objects with path, serial (\"\" when none), product, mode (a number, or null when\n"
        "it was not read) and state (free, in use, or no access).\n\n"
        "Example:\n  servoctl list\n  servoctl --device sim:adapters=2 list --json");
    cmd->callback([&globals, &exitStatus, json] {
        // The devices are chosen by the global options, such as --device sim:adapters=2.
        auto devices = openDevices(globals);
        link::SystemClock clock;
        const auto adapters = flows::listAdapters(*devices, clock);
        std::vector<Record> records;
        // Each adapter yields exactly one record, in the form chosen by --json.
        for (const auto& a : adapters) records.push_back(*json ? jsonRecord(a) : textRecord(a));
        printRecords(records, *json);
        // With no adapters, the records are still printed and the explanation goes to standard
        // error, so JSON readers of standard output are not disturbed. The exit status stays 0.
        if (adapters.empty() && !globals.quiet) std::fprintf(stderr, "%s\n", devices->choice().absentText().c_str());
        exitStatus = kExitOk;
    });
});

}  // namespace
}  // namespace servoprog::cli
