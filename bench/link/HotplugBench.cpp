// Measures, with the unix transport and servosim, how long after servosim
// starts listening the controller reports the arrival, and how long after
// servosim closes the connection it reports the unplug, pumping every 50 ms
// as the window does. Target: both under 0.5 s.
//
//   bench_hotplug [ROUNDS]     (default 20)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/link/transports/UnixSocketTransport.h"
#include "sim/ChildProcess.h"

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;
using servoprog::sim::ChildProcess;

namespace {

constexpr auto kPumpEvery = 50ms;
constexpr auto kGiveUp = 5s;

struct Listener : servoprog::link::DeviceListener {
    void deviceArrived(const servoprog::link::DeviceInfo&) override { ++arrivals; }
    void deviceUnplugged(const servoprog::link::DeviceInfo&) override { ++unplugs; }
    int arrivals = 0, unplugs = 0;
};

// Runs the window's 50 ms pump schedule and, between pumps, calls `watch`
// every millisecond. Returns when `done` holds after a pump, false on time-out.
template <typename Watch, typename Done>
bool runPumps(servoprog::link::DeviceController& c, SteadyClock::time_point& nextPump, Watch watch, Done done) {
    const auto deadline = SteadyClock::now() + kGiveUp;
    while (SteadyClock::now() < deadline) {
        watch();
        if (SteadyClock::now() >= nextPump) {
            c.pump();
            nextPump += kPumpEvery;
            if (done()) return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

double ms(SteadyClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool report(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const double mean = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
    const bool ok = v.back() < 500.0;
    std::printf("%-8s n=%zu  min %6.1f ms  median %6.1f ms  mean %6.1f ms  max %6.1f ms  (%s)\n", what, v.size(),
                v.front(), v[v.size() / 2], mean, v.back(), ok ? "under 0.5 s" : "OVER 0.5 s");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::mt19937 random{std::random_device{}()};
    std::vector<double> arrival, unplug;

    for (int round = 0; round < rounds; ++round) {
        const auto path =
            (std::filesystem::temp_directory_path() / ("servosim-bench-" + std::to_string(random()) + ".sock")).string();
        auto controller = servoprog::link::makeUnixSocketController(path, 5000);
        Listener listener;
        controller->setListener(&listener);

        // The pump schedule is already running when servosim starts, so the
        // start falls anywhere within a pump period, as a real plug-in would.
        auto nextPump = SteadyClock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 50));
        ChildProcess servosim(SERVOSIM_PATH, {"--socket", path, "--unplug-after", "1"});

        // Listening starts when the socket file appears (bind, then listen at once).
        std::optional<SteadyClock::time_point> listening;
        auto watchSocket = [&] {
            std::error_code ec;
            if (!listening && std::filesystem::is_socket(path, ec)) listening = SteadyClock::now();
        };
        if (!runPumps(*controller, nextPump, watchSocket, [&] { return listener.arrivals > 0; }) || !listening) {
            std::fprintf(stderr, "round %d: no arrival\n", round);
            return 1;
        }
        arrival.push_back(ms(SteadyClock::now() - *listening));

        // One exchange; servosim closes the connection right after its reply.
        auto* device = controller->checkOutById(0x0471, 0x13AA);
        servoprog::link::Report request{}, reply{};
        request[0] = 4;
        request[1] = 0x8A;
        request[4] = 4;
        if (device == nullptr || !device->writeReport(request) || !device->readReport(reply)) {
            std::fprintf(stderr, "round %d: exchange failed\n", round);
            return 1;
        }
        const auto closed = SteadyClock::now();
        if (!runPumps(*controller, nextPump, [] {}, [&] { return listener.unplugs > 0; })) {
            std::fprintf(stderr, "round %d: no unplug\n", round);
            return 1;
        }
        unplug.push_back(ms(SteadyClock::now() - closed));
        controller->release(device);
        controller.reset();
        servosim.stop();
    }

    std::printf("unix transport hot-plug, pump every %lld ms, %d rounds\n", static_cast<long long>(kPumpEvery.count()),
                rounds);
    const bool a = report("arrival", arrival);
    const bool u = report("unplug", unplug);
    return a && u ? 0 : 2;
}
