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

namespace servoprog::cli {

struct StationOptions {
    std::string parameterFile;            // .svo written to every servo
    unsigned count = 0;                   // servos to program; 0 = until Ctrl-C
    std::optional<std::string> firmware;  // .sfw to update each servo with first
    bool confirmUnknownModule = false;    // --yes: answer the module question with Yes
    std::optional<std::string> csvLog;    // --log FILE.csv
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
    // Runs until `count` servos are done, Ctrl-C arrives between servos, or
    // the adapter goes away.
    StationResult run();

    // Set from the SIGINT handler; checked between servos.
    static volatile std::sig_atomic_t interrupted;

private:
    enum class Wait { Servo, Gone, Stopped, AdapterLost };
    Wait waitForPlugIn();
    Wait waitForRemoval();
    void tickAndPump();
    bool adapterPresent() const;
    std::optional<std::string> programOne();  // nullopt = PASS, else the reason it failed
    std::string settingsHash() const;
    void report(unsigned index, const std::optional<std::string>& failure);
    void appendCsv(unsigned index, const std::optional<std::string>& failure);

    CliSession& session_;
    StationOptions options_;
    std::FILE* out_;
    StationResult result_;
};

}  // namespace servoprog::cli
