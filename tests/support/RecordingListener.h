// Remembers the controller's notifications.
#pragma once

#include <string>
#include <vector>

#include "core/link/Transport.h"

namespace servoprog::sim::testing {

// Appends each arrival and unplug to events in call order, so a test reads both kinds of
// notification as one sequence.
struct RecordingListener : link::DeviceListener {
    struct Event {
        bool arrived;
        link::DeviceInfo device;
    };
    void deviceArrived(const link::DeviceInfo& d) override { events.push_back({true, d}); }
    void deviceUnplugged(const link::DeviceInfo& d) override { events.push_back({false, d}); }
    // Counts events whose arrived flag matches: count(true) gives arrivals, count(false) gives
    // unplugs.
    std::size_t count(bool arrived) const {
        std::size_t n = 0;
        for (const auto& e : events) n += e.arrived == arrived;
        return n;
    }
    std::vector<Event> events;
};

}  // namespace servoprog::sim::testing
