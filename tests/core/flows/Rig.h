// The controller on a simulated adapter, with a recording view and a clock
// that does not sleep: the window without the window.
#pragma once

#include <cstdint>
#include <vector>

#include "FakeClock.h"
#include "RecordingView.h"
#include "core/flows/Controller.h"
#include "core/params/EditorModel.h"
#include "sim/SimController.h"

namespace servoprog::testing {

struct Rig {
    explicit Rig(const sim::SimOptions& options = {}) : devices(options) { controller.start(); }

    sim::SimulatedAdapter& adapter(std::size_t i = 0) { return devices.adapter(i); }
    sim::DeviceModel& model(std::size_t i = 0) { return devices.model(i); }
    const link::LinkState& link() const { return controller.linkState(); }
    const flows::PollState& poll() const { return controller.pollState(); }

    // The adapter arrives and the first poll runs, as a few event-loop turns would.
    void connect() {
        devices.pump();
        tick();
    }
    void tick() { controller.pollTick(); }

    // Request command codes sent to adapter i, in order.
    std::vector<std::uint8_t> commands(std::size_t i = 0) { return adapter(i).requestCommands(); }
    std::size_t countOf(std::uint8_t command, std::size_t i = 0) { return adapter(i).countRequests(command); }
    void forget() {
        for (std::size_t i = 0; i < devices.adapterCount(); ++i) adapter(i).clearLog();
        view.log.clear();
        clock.pauses.clear();
    }

    sim::SimController devices;
    RecordingView view;
    FakeClock clock;
    params::EditorModel editor;
    flows::Controller controller{view, devices, clock, editor};
};

inline sim::SimOptions withServo(sim::ServoKind kind) {
    sim::SimOptions o;
    o.servo = kind;
    return o;
}

}  // namespace servoprog::testing
