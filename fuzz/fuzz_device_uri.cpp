// Device URIs (servoctl --device, $SERVOPROG_DEVICE, the window's --device):
// any text gives a device controller or std::invalid_argument with a message
// that names the URI; nothing else escapes. The controller is not pumped, so
// no path from the input is ever connected to.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "devices/DeviceFactory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view uri(reinterpret_cast<const char*>(data), size);
    servoprog::devices::DeviceOptions options;
    options.timeoutMs = 1;
    try {
        const auto devices = servoprog::devices::makeDeviceController(uri, options);
        FUZZ_CHECK(devices != nullptr, "a URI that is taken gives a device controller");
        const std::string_view scheme = uri.substr(0, uri.find(':'));
        FUZZ_CHECK(scheme == "sim" || scheme == "unix" || scheme == "hid", "only the three kinds are taken");
    } catch (const std::invalid_argument& e) {
        const std::string message = e.what();
        FUZZ_CHECK(message.rfind("device URI '", 0) == 0, "a refusal names the URI");
    }
    return 0;
}
