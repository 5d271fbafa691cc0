// The held adapter and the report buffers every exchange uses.
#pragma once

#include "core/link/Report.h"
#include "core/link/Transport.h"

namespace servoprog::link {

struct LinkState {
    HidDevice* adapterDevice = nullptr;  // the checked-out adapter, or none
    bool adapterAttached = false;        // a matching device is held
    bool adapterReady = false;           // it passed checkAdapter
    bool adapterAnnounced = false;       // "Adapter plug-in!" was logged by the last check
    // Request and reply buffers of the block and raw exchanges. Never
    // cleared: bytes a request does not set keep what an earlier one left.
    Report outReport{};
    Report inReport{};
};

}  // namespace servoprog::link
