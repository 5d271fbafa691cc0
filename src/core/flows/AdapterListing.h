// Every adapter plugged into the machine, with the mode each one reports.
// Listing reads each free adapter's state (command 0x91) and nothing else: it
// never switches a mode, and an adapter another program holds is not touched.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/link/Clock.h"
#include "core/link/Transport.h"

namespace servoprog::flows {

struct ListedAdapter {
    link::DeviceInfo info;
    link::AdapterSighting::Access access = link::AdapterSighting::Access::Free;
    std::optional<std::uint8_t> mode;  // the first byte of its state; none when it could not be read
};

// Sights the adapters of `devices`, opens each free one for a moment and reads
// its mode. One that another program took in the meantime counts as in use.
std::vector<ListedAdapter> listAdapters(link::DeviceController& devices, link::Clock& clock);

}  // namespace servoprog::flows
