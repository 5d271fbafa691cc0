// "hid" on Windows: the USB adapter through the Windows HID class driver
// (SetupAPI to find HID interfaces, the HidD_* calls for IDs and the product
// string, overlapped ReadFile / WriteFile for the reports). Debian builds no
// hidapi for MinGW, and these few calls are all the adapter needs.
//
// Every HID interface on the system is enumerated on each pump() and reported
// with its IDs; the adapter lifecycle picks the adapter out by vendor and
// product ID. A device's IDs and product string are read once, when its
// interface path first shows up. Arrival and removal are found by that
// enumeration, so a program pumps on a timer (pumpIntervalMs()).
#pragma once

#include <memory>
#include <vector>

#include "core/link/Transport.h"

namespace servoprog::link {

inline constexpr unsigned kWinHidPumpMs = 200;

// Every wait for a report ends after `timeoutMs`.
std::unique_ptr<DeviceController> makeWinHidController(unsigned timeoutMs);

// The HID interfaces present now, with their IDs and product strings; the key
// is the interface path (UTF-8).
std::vector<DeviceInfo> listWinHidDevices();

}  // namespace servoprog::link
