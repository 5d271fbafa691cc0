// Chooses the transport from a device URI:
//   hid             the first free USB adapter through hidapi (default); on Windows through the HID API
//   hid:path=P      the USB adapter at device path P (as servoctl list shows it), e.g. hid:path=/dev/hidraw3
//   hid:serial=S    the USB adapter with serial number S
//   sim[:options]   the in-process simulated adapter, e.g. sim:model=855; sim:adapters=2 puts two on
//                   the bus, and path=sim:N or serial=SIMN among the options chooses one of them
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

// The URI that reaches only the adapter with key `adapterKey` of the bus
// that `uri` names: hid:path=KEY, sim:OPTIONS,path=KEY; a unix: URI has one
// adapter and stays as it is. The bus's own choice is replaced.
std::string uriForAdapter(std::string_view uri, const std::string& adapterKey);

// $SERVOPROG_DEVICE when set, else "hid".
std::string defaultDeviceUri();

}  // namespace servoprog::devices
