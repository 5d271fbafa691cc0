// Chooses the transport from a device URI:
//   hid             the USB adapter through hidapi (default); on Windows through the HID API
//   sim[:options]   the in-process simulated adapter, e.g. sim:model=855
//   unix:PATH       an external device model on a Unix-domain socket
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/link/Transport.h"

namespace servoprog::devices {

struct DeviceOptions {
    unsigned timeoutMs = 5000;  // bound on every wait for a reply
    // Report trace destination ("-" = standard error, else a file); empty:
    // $SERVOPROG_TRACE when set, else no trace.
    std::string trace{};
};

// Throws std::invalid_argument with a message fit for the user on a bad URI.
std::unique_ptr<link::DeviceController> makeDeviceController(std::string_view uri,
                                                              const DeviceOptions& options);

// $SERVOPROG_DEVICE when set, else "hid".
std::string defaultDeviceUri();

}  // namespace servoprog::devices
