/*
 * Lists the adapters the device controller sights. Each free one is checked out by key, its mode
 * byte is read through a throwaway link state and block exchange, and it is released at once.
 * Adapters sighted as held elsewhere are only listed.
 */
#include "core/flows/AdapterListing.h"

#include <array>

#include "core/link/LinkState.h"
#include "core/link/ReportExchange.h"

namespace servoprog::flows {

namespace {

// One read of the adapter's 32-byte state through the usual block exchange.
std::optional<std::uint8_t> readMode(link::HidDevice& device, link::Clock& clock) {
    // A link state of its own points the read at this device alone and leaves the controller's
    // shared link state untouched.
    link::LinkState state;
    state.adapterDevice = &device;
    link::ReportExchange exchange(state, clock);
    std::array<std::uint8_t, link::kAdapterStateSize> adapterState{};
    if (!exchange.readBlock(link::kCmdReadAdapter, 0, adapterState.data(), link::kAdapterStateSize))
        return std::nullopt;
    return adapterState[0];
}

}  // namespace

std::vector<ListedAdapter> listAdapters(link::DeviceController& devices, link::Clock& clock) {
    std::vector<ListedAdapter> listed;
    for (auto& sighting : devices.sightAdapters()) {
        ListedAdapter entry{std::move(sighting.info), sighting.access, std::nullopt};
        if (entry.access == link::AdapterSighting::Access::Free) {
            if (link::HidDevice* device = devices.checkOutByKey(entry.info.key)) {
                entry.mode = readMode(*device, clock);
                devices.release(device);
            } else {
                // The adapter was sighted as free but could not be checked out, so it is listed as
                // in use with no mode.
                entry.access = link::AdapterSighting::Access::InUse;
            }
        }
        listed.push_back(std::move(entry));
    }
    return listed;
}

}  // namespace servoprog::flows
