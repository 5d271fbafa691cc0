#include "devices/DeviceFactory.h"

#include <cstdlib>
#include <stdexcept>

namespace servoprog::devices {

std::string defaultDeviceUri() {
    const char* env = std::getenv("SERVOPROG_DEVICE");
    return (env != nullptr && *env != '\0') ? std::string(env) : std::string("hid");
}

std::unique_ptr<link::DeviceController> makeDeviceController(std::string_view uri, const DeviceOptions&) {
    throw std::invalid_argument("unknown device URI '" + std::string(uri) + "'");
}

}  // namespace servoprog::devices
