// "hid": the USB adapter itself, through hidapi's hidraw backend. Report ID 4
// is byte 0 of every buffer in both directions. Adapters are found by
// enumerating on every pump(); one already present is reported by the first.
#pragma once

#include <memory>

#include "core/link/Transport.h"

namespace servoprog::link {

// Throws std::runtime_error when the HID library cannot start.
std::unique_ptr<DeviceController> makeHidapiController(unsigned timeoutMs);

}  // namespace servoprog::link
