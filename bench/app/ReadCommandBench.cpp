// The Read command on the zero-latency simulator. The protocol itself pauses
// 25 ms before each of the three chunks and once between identity and block,
// 100 ms in all; everything above that is the tool's own cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <type_traits>

#include "core/flows/Controller.h"
#include "core/params/EditorModel.h"
#include "sim/SimController.h"
#include "RecordingView.h"

namespace {

using namespace servoprog;

constexpr double kProtocolPausesMs = 4 * 25.0;

template <typename ClockType>
void ReadCommand(benchmark::State& state) {
    sim::SimController devices;
    testing::RecordingView view;
    ClockType clock;
    params::EditorModel editor;
    flows::Controller controller(view, devices, clock, editor);
    controller.start();
    devices.pump();
    controller.pollTick();
    double totalMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        controller.readSettings();
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        devices.adapter().clearLog();
        view.log.clear();
    }
    const double perRead = totalMs / static_cast<double>(state.iterations());
    state.counters["wall_ms"] = perRead;
    if constexpr (std::is_same_v<ClockType, link::SystemClock>) state.counters["above_pauses_ms"] = perRead - kProtocolPausesMs;
}

// Real pauses: the wall time a user waits.
BENCHMARK(ReadCommand<link::SystemClock>)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
// No pauses: the tool's own work (exchanges, decoding, handlers).
BENCHMARK(ReadCommand<link::NoSleepClock>)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
