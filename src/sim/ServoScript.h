// Commands that change a simulated adapter while it runs, from servosim's
// --servo-script file or its standard input:
//   plug MODEL[,name=N][,flip=OFFSET:MASK]
//                      a servo (850, 855 or 760) is plugged into the adapter,
//                      optionally with its own name, or storing one parameter
//                      byte wrongly on every write (a faulty servo)
//   unplug             the servo is pulled out
//   mode N             the adapter's mode byte becomes N
//   adapter-unplug     the adapter leaves the bus (servosim closes the socket)
//   adapter-plug       the adapter comes back
//   sleep MS           wait MS milliseconds before the next command
//   wait-exchanges N   wait until N requests have been handled in all
//   quit               servosim ends
// Blank lines and lines starting with # are ignored.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/SimulatedAdapter.h"

namespace servoprog::sim {

enum class ServerAction { AdapterUnplug, AdapterPlug, Quit };

class ServoScript {
public:
    using Clock = std::chrono::steady_clock;

    // Appends one command. Throws std::invalid_argument for a line it cannot read.
    void add(std::string_view line);
    // Appends every line of a file. Throws std::runtime_error / std::invalid_argument.
    void load(const std::string& path);

    // Runs the commands that are due; servo commands act on `adapter` directly,
    // the others are returned for the server to carry out, in order.
    std::vector<ServerAction> run(SimulatedAdapter& adapter, Clock::time_point now);

    // When run() next has something to do because of time; nullopt when it
    // waits for nothing timed (empty, or waiting for exchanges).
    std::optional<Clock::time_point> wakeAt() const;
    bool empty() const { return steps_.empty(); }

private:
    enum class Op { Plug, Unplug, Mode, AdapterUnplug, AdapterPlug, Sleep, WaitExchanges, Quit };
    struct Step {
        Op op = Op::Quit;
        unsigned value = 0;
        ServoKind servo = ServoKind::None;
        std::optional<std::string> name;
        std::optional<std::pair<std::uint8_t, std::uint8_t>> flip;
    };
    static void plug(DeviceModel& model, const Step& step);

    std::deque<Step> steps_;
    std::optional<Clock::time_point> sleepUntil_;
};

}  // namespace servoprog::sim
