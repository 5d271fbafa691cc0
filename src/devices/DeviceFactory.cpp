#include "devices/DeviceFactory.h"

#include <cstdlib>
#include <stdexcept>

#include "devices/TracingDevices.h"
#include "sim/SimController.h"
#ifdef SERVOPROG_HAVE_UNIX_TRANSPORT
#include "core/link/transports/UnixSocketTransport.h"
#endif
#if defined(SERVOPROG_HAVE_WINHID_TRANSPORT)
#include "core/link/transports/WinHidTransport.h"
#elif defined(SERVOPROG_HAVE_HID_TRANSPORT)
#include "core/link/transports/HidapiTransport.h"
#endif

namespace servoprog::devices {
namespace {

constexpr std::string_view kUsage = "expected hid, sim[:options] or unix:PATH";

[[noreturn]] void badUri(std::string_view uri, std::string_view why) {
    throw std::invalid_argument("device URI '" + std::string(uri) + "': " + std::string(why));
}

std::unique_ptr<link::DeviceController> makeUntracedController(std::string_view uri, const DeviceOptions& options);

}  // namespace

std::string defaultDeviceUri() {
    const char* env = std::getenv("SERVOPROG_DEVICE");
    return (env != nullptr && *env != '\0') ? std::string(env) : std::string("hid");
}

std::unique_ptr<link::DeviceController> makeDeviceController(std::string_view uri, const DeviceOptions& options) {
    auto controller = makeUntracedController(uri, options);
    std::string trace = options.trace;
    if (trace.empty()) {
        const char* env = std::getenv("SERVOPROG_TRACE");
        if (env != nullptr) trace = env;
    }
    return trace.empty() ? std::move(controller) : withReportTrace(std::move(controller), trace);
}

namespace {

std::unique_ptr<link::DeviceController> makeUntracedController(std::string_view uri, const DeviceOptions& options) {
    (void)options;  // unused when a build has neither the unix nor the hid transport
    const auto colon = uri.find(':');
    const auto scheme = uri.substr(0, colon);
    const bool hasRest = colon != std::string_view::npos;
    const auto rest = hasRest ? uri.substr(colon + 1) : std::string_view{};

    if (scheme == "sim") {
        try {
            return std::make_unique<sim::SimController>(sim::parseSimOptions(rest));
        } catch (const std::invalid_argument& e) {
            badUri(uri, e.what());
        }
    }
    if (scheme == "unix") {
        if (rest.empty()) badUri(uri, "unix: needs the path of the device model's socket, e.g. unix:/tmp/servosim.sock");
#ifdef SERVOPROG_HAVE_UNIX_TRANSPORT
        try {
            return link::makeUnixSocketController(std::string(rest), options.timeoutMs);
        } catch (const std::invalid_argument& e) {
            badUri(uri, e.what());
        }
#else
        badUri(uri, "Unix-domain sockets are not available on this platform");
#endif
    }
    if (scheme == "hid") {
        if (hasRest) badUri(uri, "hid takes no options");
#if defined(SERVOPROG_HAVE_WINHID_TRANSPORT)
        return link::makeWinHidController(options.timeoutMs);
#elif defined(SERVOPROG_HAVE_HID_TRANSPORT)
        return link::makeHidapiController(options.timeoutMs);
#else
        badUri(uri, "this build has no HID support");
#endif
    }
    if (uri.empty()) badUri(uri, std::string("empty; ") + std::string(kUsage));
    badUri(uri, "unknown device kind '" + std::string(scheme) + "'; " + std::string(kUsage));
}

}  // namespace

}  // namespace servoprog::devices
