// The programming station: servo after servo, each plugged into the adapter
// is (optionally) updated, written from one parameter file, read back and
// compared, and reported in one line. Built from the window's own flows:
// the poll notices each servo, Open and Write program it.
#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

#include "cli/CliSession.h"
#include "cli/SettingsDiff.h"
#include "cli/SharedLines.h"
#include "cli/StationLog.h"

namespace servoprog::cli {

struct StationOptions {
    std::string parameterFile;            // .svo written to every servo
    unsigned count = 0;                   // servos to program (on each adapter); 0 = until Ctrl-C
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

// "Total: 3 programmed, 2 passed, 1 failed"
std::string totalLine(const StationResult& result);

// How an adapter is named in the station's lines and its log: its serial
// number, which stays when it is plugged in again, else its path.
std::string adapterLabel(const link::DeviceInfo& adapter);

// The servos' numbers, one after the other, from one past the log's last row;
// one run's stations share them, so that every servo has a number of its own.
class ServoNumbers {
public:
    explicit ServoNumbers(unsigned first) : next_(first) {}
    // The number of the next servo, which is then taken.
    unsigned take() {
        const std::lock_guard<std::mutex> hold(lock_);
        return next_++;
    }
    // The number the next servo will have, if no other station takes it first.
    unsigned next() {
        const std::lock_guard<std::mutex> hold(lock_);
        return next_;
    }

private:
    std::mutex lock_;
    unsigned next_;
};

class Station {
public:
    // `results` takes the one line per servo. A station that shares `numbers`
    // with others (`alone` false) cannot say which number its next servo will
    // get, and waits for "a servo".
    Station(CliSession& session, StationOptions options, ServoNumbers& numbers, LineSink results, bool alone = true);
    // Runs until `count` servos are done, Ctrl-C (or SIGTERM) arrives, or the
    // adapter goes away. A servo being programmed when the signal comes is
    // finished and reported first.
    StationResult run();

    // Set from the SIGINT and SIGTERM handler; checked between servos and
    // while one waits to be plugged in or pulled out, by every station of a
    // run. Lock-free, so a signal handler may set it.
    static std::atomic<int> interrupted;
    static_assert(std::atomic<int>::is_always_lock_free);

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
    std::string waitingLine(unsigned index);

    CliSession& session_;
    StationOptions options_;
    ServoNumbers& numbers_;
    LineSink results_;
    bool alone_;
    StationResult result_;
    std::vector<SettingDifference> verifyDifferences_;  // of the servo being reported, when its verify failed
};

}  // namespace servoprog::cli
