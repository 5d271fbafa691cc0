/*
 * Turns a device URI into a DeviceController. The text before the first colon picks sim, unix or
 * hid, and the rest carries simulator options or an adapter choice. Which transports exist depends
 * on build macros, and an absent one is reported as a bad URI. Every bad URI ends in
 * std::invalid_argument naming the URI. makeDeviceController builds the untraced controller first,
 * then wraps it in a report trace when the options or SERVOPROG_TRACE give a destination.
 */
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

constexpr std::string_view kUsage = "expected hid, hid:path=PATH, hid:serial=SERIAL, sim[:options] or unix:PATH";

// The simulator's options less the path= and serial= items, which choose one
// of its adapters.
struct SimUri {
    std::string options;
    link::AdapterChoice choice;
};

// Splits at commas. Items starting path= or serial= go to the adapter choice, so the last one
// wins. Empty items are dropped, and the rest are joined again by commas. For example,
// "model=855,,path=sim:1,adapters=2" gives options "model=855,adapters=2" and a path choice.
// parseAdapterChoice's exceptions pass to the caller.
SimUri splitSimUri(std::string_view rest) {
    SimUri out;
    std::size_t start = 0;
    // The condition uses <= so an item after a trailing comma is also read. For an empty rest, one
    // empty item is read and the loop ends when start becomes 1.
    while (start <= rest.size()) {
        auto end = rest.find(',', start);
        if (end == std::string_view::npos) end = rest.size();
        const auto item = rest.substr(start, end - start);
        start = end + 1;
        if (item.rfind("path=", 0) == 0 || item.rfind("serial=", 0) == 0) {
            out.choice = link::parseAdapterChoice(item);
        } else if (!item.empty()) {
            out.options += (out.options.empty() ? "" : ",") + std::string(item);
        }
    }
    return out;
}

[[noreturn]] void badUri(std::string_view uri, std::string_view why) {
    throw std::invalid_argument("device URI '" + std::string(uri) + "': " + std::string(why));
}

std::unique_ptr<link::DeviceController> makeUntracedController(std::string_view uri, const DeviceOptions& options);

}  // namespace

std::string defaultDeviceUri() {
    // A set but empty variable counts as unset.
    const char* env = std::getenv("SERVOPROG_DEVICE");
    return (env != nullptr && *env != '\0') ? std::string(env) : std::string("hid");
}

// For hid, the whole rest is replaced by the path choice. For sim, the options are kept, with the
// URI's own path= or serial= dropped by splitSimUri, and the key's choice is appended. Every other
// scheme, unix included, is returned unchanged.
std::string uriForAdapter(std::string_view uri, const std::string& adapterKey) {
    const auto colon = uri.find(':');
    const auto scheme = uri.substr(0, colon);
    const link::AdapterChoice choice{link::AdapterChoice::By::Path, adapterKey};
    if (scheme == "hid") return "hid:" + choice.uriText();
    if (scheme == "sim") {
        const std::string options = colon == std::string_view::npos ? "" : splitSimUri(uri.substr(colon + 1)).options;
        return "sim:" + options + (options.empty() ? "" : ",") + choice.uriText();
    }
    return std::string(uri);
}

std::unique_ptr<link::DeviceController> makeDeviceController(std::string_view uri, const DeviceOptions& options) {
    auto controller = makeUntracedController(uri, options);
    std::string trace = options.trace;
    // options.trace wins over the environment, and a set but empty SERVOPROG_TRACE means no trace.
    // withReportTrace may throw std::runtime_error after the controller is built.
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
    // Without a colon the whole URI is the scheme and the rest is empty, so plain "hid" or "sim"
    // take default choices and options.
    const bool hasRest = colon != std::string_view::npos;
    const auto rest = hasRest ? uri.substr(colon + 1) : std::string_view{};

    if (scheme == "sim") {
        try {
            const SimUri sim = splitSimUri(rest);
            auto controller = std::make_unique<sim::SimController>(sim::parseSimOptions(sim.options));
            controller->choose(sim.choice);
            return controller;
        } catch (const std::invalid_argument& e) {
            badUri(uri, e.what());
        }
    }
    if (scheme == "unix") {
        // A unix: URI without a path is refused before the build is checked for the transport.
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
        link::AdapterChoice choice;
        try {
            // Only a non-empty rest is parsed, so "hid" keeps a default-constructed choice.
            if (!rest.empty()) choice = link::parseAdapterChoice(rest);
        } catch (const std::invalid_argument& e) {
            badUri(uri, e.what());
        }
#if defined(SERVOPROG_HAVE_WINHID_TRANSPORT)
        auto controller = link::makeWinHidController(options.timeoutMs);
        controller->choose(std::move(choice));
        return controller;
#elif defined(SERVOPROG_HAVE_HID_TRANSPORT)
        auto controller = link::makeHidapiController(options.timeoutMs);
        controller->choose(std::move(choice));
        return controller;
#else
        badUri(uri, "this build has no HID support");
#endif
    }
    // badUri never returns, so every branch for a known scheme ends above, and only an empty or
    // unknown scheme reaches here. The empty URI gets its own message.
    if (uri.empty()) badUri(uri, std::string("empty; ") + std::string(kUsage));
    badUri(uri, "unknown device kind '" + std::string(scheme) + "'; " + std::string(kUsage));
}

}  // namespace

}  // namespace servoprog::devices
