// The programming station: servo after servo, each plugged into the adapter
// is (optionally) updated, written from one parameter file, read back and
// compared, and reported in one line. Built from the window's own flows:
// the poll notices each servo, Open and Write program it.
#pragma once

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include "cli/CliSession.h"
#include "cli/SettingsDiff.h"
#include "cli/StationLog.h"

namespace servoprog::cli {

struct StationOptions {
    std::string parameterFile;            // .svo written to every servo
    unsigned count = 0;                   // servos to program; 0 = until Ctrl-C
    std::optional<std::string> firmware;  // .sfw to update each servo with first
    bool confirmUnknownModule = false;    // --yes: answer the module question with Yes
    const StationLog* log = nullptr;      // --log FILE.csv; its count goes on from its last row
};

struct StationResult {
    unsigned programmed = 0;
    unsigned passed = 0;
    unsigned failed = 0;
    bool adapterLost = false;
};

class Station {
public:
    Station(CliSession& session, StationOptions options, std::FILE* out = stdout);
    // Runs until `count` servos are done, Ctrl-C (or SIGTERM) arrives, or the
    // adapter goes away. A servo being programmed when the signal comes is
    // finished and reported first.
    StationResult run();

    // Set from the SIGINT and SIGTERM handler; checked between servos and
    // while one waits to be plugged in or pulled out.
    static volatile std::sig_atomic_t interrupted;

private:
    enum class Wait { Servo, Gone, Stopped, AdapterLost };
    Wait waitForPlugIn();
    Wait waitForRemoval();
    void tickAndPump();
    bool adapterPresent() const;
    std::optional<std::string> programOne();  // nullopt = PASS, else the reason it failed
    std::string settingsHash() const;
    std::vector<SettingDifference> settingDifferencesOf(const flows::ServoCommands::Verification& v) const;
    void report(unsigned number, const std::optional<std::string>& failure);
    std::string waitingLine(unsigned index) const;
    // The number of this run's first servo: one past the log's last count.
    unsigned firstNumber() const { return (options_.log ? options_.log->lastCount() : 0) + 1; }

    CliSession& session_;
    StationOptions options_;
    std::FILE* out_;
    StationResult result_;
    std::vector<SettingDifference> verifyDifferences_;  // of the servo being reported, when its verify failed
};

}  // namespace servoprog::cli
