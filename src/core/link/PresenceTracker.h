// Which devices a device controller has reported to its listener, and which
// adapters it holds back because another program has them open.
//
// Two programs on one adapter would pair replies with the wrong requests:
// hidraw gives every open handle a copy of each input report, and on Windows
// two handles would take reports from one queue. So the hid transports open
// the adapter for themselves alone, and an adapter that another program holds
// is not reported as arrived: the listener would only fail to check it out,
// once per enumeration. It is probed again on every enumeration instead and
// reported as soon as it can be opened, which is when the other program lets
// go.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/link/Transport.h"

namespace servoprog::link {

// What a program is told while another one holds the adapter.
inline constexpr char kAdapterInUseMessage[] = "the adapter is in use by another program";

class PresenceTracker {
public:
    struct Changes {
        std::vector<DeviceInfo> gone;
        std::vector<DeviceInfo> arrived;
    };
    // True when another program holds the device now. Asked only about
    // adapters that have not been reported (yet, or again).
    using InUseProbe = std::function<bool(const DeviceInfo&)>;

    // Takes the devices on the bus now and tells which reported ones went and
    // which arrived. An adapter held elsewhere is neither: it waits unreported.
    Changes update(const std::vector<DeviceInfo>& present, const InUseProbe& inUse);

    // A check-out found the adapter held after all (taken between the probe
    // and the check-out): it counts as unreported, so it arrives again once
    // it is free.
    void heldElsewhere(const std::string& key);

    // Some adapter present at the last update (or check-out) was held by
    // another program.
    bool anyHeldElsewhere() const { return !heldElsewhere_.empty(); }

private:
    std::vector<DeviceInfo> reported_;
    std::set<std::string> heldElsewhere_;  // keys
};

}  // namespace servoprog::link
