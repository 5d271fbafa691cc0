/*
 * Compares each enumeration with the devices last reported and holds back unreported adapters that
 * another program has open. Devices are matched only by key.
 */
#include "core/link/PresenceTracker.h"

#include <algorithm>

namespace servoprog::link {

namespace {
bool isAdapter(const DeviceInfo& device) {
    return device.vendorId == kAdapterVendorId && device.productId == kAdapterProductId;
}

bool contains(const std::vector<DeviceInfo>& devices, const std::string& key) {
    return std::any_of(devices.begin(), devices.end(), [&](const DeviceInfo& d) { return d.key == key; });
}
}  // namespace

PresenceTracker::Changes PresenceTracker::update(const std::vector<DeviceInfo>& present, const InUseProbe& inUse) {
    Changes changes;
    // Gone means reported last time but with no device of that key present now.
    for (const auto& old : reported_)
        if (!contains(present, old.key)) changes.gone.push_back(old);

    std::vector<DeviceInfo> reported;
    std::set<std::string> held;
    for (const auto& device : present) {
        const bool wasReported = contains(reported_, device.key);
        // Only adapters not yet reported are probed, so a reported adapter stays reported even if
        // another program opens it later.
        if (!wasReported && isAdapter(device) && inUse(device)) {
            held.insert(device.key);
            continue;
        }
        if (!wasReported) changes.arrived.push_back(device);
        reported.push_back(device);
    }
    reported_ = std::move(reported);
    // The held set is rebuilt on each update, so an adapter is reported as arrived on the first
    // update after its holder lets go.
    heldElsewhere_ = std::move(held);
    return changes;
}

void PresenceTracker::heldElsewhere(const std::string& key) {
    // Dropping it from the reported list makes the next update treat it as unreported and probe it
    // again.
    std::erase_if(reported_, [&](const DeviceInfo& d) { return d.key == key; });
    heldElsewhere_.insert(key);
}

}  // namespace servoprog::link
