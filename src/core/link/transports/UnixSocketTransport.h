// "unix:PATH": the adapter is a device model (servosim, or any program that
// keeps the contract) listening on a Unix-domain socket.
//
// Contract: the tool connects as a client; right after accepting, the device
// sends one line "HID VVVV PPPP PRODUCT\n" (vendor and product ID as four hex
// digits each, then the USB product string). From then on each output report
// is exactly 64 bytes from the tool and each input report exactly 64 bytes
// from the device, report ID first; nothing else crosses. The device closing
// the connection is an unplug; the tool closing its end is a release.
#pragma once

#include <memory>
#include <string>

#include "core/link/Transport.h"

namespace servoprog::link {

// While it holds no device from PATH the controller tries to connect on each
// pump() (asked for every kUnixPumpMs), but not more often than every
// kUnixRetryMs; a connect never blocks. Every wait for a reply ends after `timeoutMs`.
inline constexpr unsigned kUnixPumpMs = 50;
inline constexpr unsigned kUnixRetryMs = 20;

std::unique_ptr<DeviceController> makeUnixSocketController(std::string path, unsigned timeoutMs);

}  // namespace servoprog::link
