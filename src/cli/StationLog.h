// The programming station's CSV log: one row per servo, appended, so that one
// file can hold a whole day's or a whole order's servos over several runs.
//
// Columns (the header row names them):
//   time      when the servo was done, UTC, e.g. 2024-06-07T10:15:00Z
//   count     the servo's number; it goes on from the log's last row
//   name      the servo's name, as the poll read it
//   firmware  its firmware version, e.g. V010602
//   date      its manufacture date, e.g. 2020/7/15
//   settings  a hash of the settings written: the same for every servo
//             programmed from the same file
//   result    PASS, or FAIL and why
//   file      the settings file as it was named on the command line
//   adapter   the adapter the servo was in: its serial number, or its path
//             when it has none (batch --each-adapter runs one station each)
//   run       the run's id: the same on every row of one station run
//             (its start time and a random suffix, e.g. 20240607T101500Z-3f9a1c)
// Every field is quoted, and made safe for a spreadsheet (see csvField).
#pragma once

#include <mutex>
#include <string>

namespace servoprog::cli {

struct StationRow {
    std::string time;
    unsigned count = 0;
    std::string name;
    std::string firmware;
    std::string date;
    std::string settings;
    std::string result;
    std::string adapter;
};

class StationLog {
public:
    // Opens the log before the station starts: creates it with its header
    // when it is missing or empty, else reads the count of its last row.
    // Throws CliExit(kExitUsage) when the file cannot be appended to or is
    // not a station log this servoctl can go on with.
    StationLog(std::string path, std::string settingsFile, std::string runId);

    // The count of the log's last row; 0 for a log without rows.
    unsigned lastCount() const { return lastCount_; }
    // Appends one row; throws CliExit(kExitFailed) when it cannot. Stations
    // on several threads may append at once: rows are written one at a time.
    void append(const StationRow& row) const;

    static const char* const kHeader;

private:
    std::string path_;
    std::string settingsFile_;
    std::string runId_;
    unsigned lastCount_ = 0;
    mutable std::mutex appendLock_;
};

// A new run id: the start time (UTC) and six random hex digits.
std::string newRunId();

}  // namespace servoprog::cli
