// "hid": the USB adapter itself, through hidapi's hidraw backend. Report ID 4
// is byte 0 of every buffer in both directions. Adapters are found by
// enumerating on every pump(); one already present is reported by the first.
// With a choice (hid:path=P, hid:serial=S) the others are never enumerated.
// Several controllers may live on several threads (a station per adapter):
// hidapi's library-wide calls are serialised inside.
#pragma once

#include <memory>

#include "core/link/Transport.h"

namespace servoprog::link {

// Throws std::runtime_error when the HID library cannot start.
std::unique_ptr<DeviceController> makeHidapiController(unsigned timeoutMs);

}  // namespace servoprog::link
