// batch --each-adapter: one programming station per adapter plugged in, all at
// once. Each station runs on a thread of its own with a session of its own,
// whose device URI names its adapter alone (hid:path=P), so each holds its
// adapter exclusively and none waits for another's exchanges. Their lines
// share stderr and stdout whole, each prefixed with "[ADAPTER]" (its serial
// number, else its path); their servos share one count and one CSV log.
//
// An adapter that goes away ends its own station only; the others go on.
// Ctrl-C (or SIGTERM) ends them all, each once the servo in hand is done.
#pragma once

#include "cli/CommandRegistry.h"
#include "cli/Station.h"

namespace servoprog::cli {

struct StationSetResult {
    StationResult total;       // summed over the stations
    unsigned stations = 0;     // adapters that got a station
    unsigned adaptersLost = 0; // stations that ended because their adapter went away or failed its check
};

// Runs the stations until every one has ended. Throws CliExit(3) when no free
// adapter is plugged in, and the first station's error that is not about its
// adapter (such as a log that cannot be appended to) once all have stopped.
StationSetResult runStationPerAdapter(const GlobalOptions& globals, const StationOptions& options,
                                      ServoNumbers& numbers);

}  // namespace servoprog::cli
