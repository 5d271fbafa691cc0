// servosim: a simulated programming adapter served on a Unix-domain socket,
// for "unix:PATH" device URIs. One client at a time; when the client goes,
// the next one is accepted. On Linux, --uhid serves it as a virtual HID device
// instead, found by the real "hid" transport.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "servoprog/BuildSettings.h"
#include "sim/ServoScript.h"
#include "sim/SimulatedAdapter.h"
#include "sim/SocketServer.h"
#ifdef SERVOPROG_HAVE_UHID
#include "sim/UhidServer.h"
#endif

using namespace servoprog;
using namespace servoprog::sim;

namespace {

// Builds the hello line the socket server sends on accepting. For vendor 0x1A2B and product 0x3C4D
// it starts "HID 1A2B 3C4D ", then the product string and a newline.
std::string helloLine(const SimulatedAdapter& adapter) {
    char ids[32];
    std::snprintf(ids, sizeof ids, "HID %04X %04X ", adapter.options().vendorId, adapter.options().productId);
    return ids + adapter.model().product() + "\n";
}

// Renders the first `count` bytes as uppercase hex pairs, each followed by a space, e.g. bytes 04
// 01 give "04 01 "; `count` must not exceed the report's size.
std::string hex(const link::Report& r, std::size_t count) {
    std::string out;
    char b[4];
    for (std::size_t i = 0; i < count; ++i) {
        // Each pair takes three characters plus the terminating zero, which fills `b` exactly.
        std::snprintf(b, sizeof b, "%02X ", r[i]);
        out += b;
    }
    return out;
}

const char* kScriptHelp =
    "Servo script commands (--servo-script FILE, or one per line on standard input with --commands):\n"
    "  plug MODEL[,name=N][,flip=OFFSET:MASK]\n"
    "                    a servo (850, 855 or 760) is plugged into the adapter, optionally with its\n"
    "                    own name, or storing one parameter byte XOR MASK on every write\n"
    "  unplug            the servo is pulled out\n"
    "  mode N            the adapter's mode byte becomes N\n"
    "  adapter-unplug    the adapter leaves the bus: the connection closes, the socket file goes\n"
    "  adapter-plug      the adapter comes back: the socket file is made again\n"
    "  sleep MS          wait MS milliseconds before the next command\n"
    "  wait-exchanges N  wait until N requests have been handled in all\n"
    "  quit              end servosim\n"
    "\n"
    "Socket contract: on accepting, servosim sends \"HID VVVV PPPP PRODUCT\\n\" (IDs as 4 hex digits),\n"
    "then reads 64-byte requests and answers each with one 64-byte reply (report ID first).\n"
    "Closing the connection is an unplug. The socket file is removed on exit; a path that\n"
    "is not a socket is never replaced.\n";

// Serves `adapter` until a stop signal or the script's quit. `Server` is the
// socket server or the uhid server: the same loop drives both.
template <class Server>
void serve(Server& server, SimulatedAdapter& adapter, ServoScript& script, bool verbose) {
    // The stop flag is read through SocketServer for either server type, because main installs the
    // stop signals through SocketServer in both branches.
    bool quit = false;
    while (!quit && !SocketServer::stopRequested()) {
        // Script actions due now are carried out before waiting, so an adapter-unplug or quit
        // takes effect on this pass.
        for (auto action : script.run(adapter, ServoScript::Clock::now())) {
            switch (action) {
                case ServerAction::AdapterUnplug: server.stopListening(); break;
                case ServerAction::AdapterPlug: server.listen(); break;
                case ServerAction::Quit: quit = true; break;
            }
        }
        // Quit leaves before waiting or answering anything still queued.
        if (quit) break;

        // The wait is at most 500 ms and is shortened to the time left before the script's next
        // wake-up. A sleep due in 120 ms gives 120 ms; a wake-up already past gives 0, so the
        // script runs again at once.
        auto timeout = std::chrono::milliseconds(500);
        if (auto wake = script.wakeAt()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*wake - ServoScript::Clock::now());
            timeout = std::clamp(left, std::chrono::milliseconds(0), timeout);
        }
        // Only a server that has setHello gets the line, and the uhid server has none. It is
        // rebuilt on every pass, so a client accepted during this wait sees the adapter's current
        // model product.
        if constexpr (requires { server.setHello(std::string()); }) server.setHello(helloLine(adapter));
        server.waitOnce(timeout);

        // A bad command line is reported and skipped; servosim keeps running and keeps the rest of
        // the script.
        for (const auto& line : server.takeLines()) {
            try {
                script.add(line);
            } catch (const std::exception& e) {
                std::cerr << "servosim: " << e.what() << "\n";
            }
        }

        auto& requests = server.requests();
        // Requests are answered one at a time in arrival order. In verbose mode the log shows the
        // first 8 bytes of each request and the first 12 of each reply.
        while (!requests.empty()) {
            const auto request = requests.front();
            requests.pop_front();
            const auto result = adapter.exchange(request);
            if (verbose) std::cerr << "> " << hex(request, 8) << "\n";
            // Any outcome other than Replied sends nothing, so the client sees silence for that
            // request. A failed send is not checked here.
            if (result.outcome == SimulatedAdapter::Outcome::Replied) {
                if (verbose) std::cerr << "< " << hex(result.reply, 12) << "\n";
                server.sendReply(result.reply);
            }
            // After a fault has unplugged the adapter, the client is dropped and the adapter is
            // plugged again for the next client. The break ends this pass's answering at the
            // unplug.
            if (!adapter.plugged()) {
                // Unplugged by a fault: the connection closes, and the
                // adapter is back on the bus for the next client.
                if (verbose) std::cerr << "servosim: connection closed (unplug)\n";
                server.dropClient();
                adapter.plug();
                break;
            }
        }
    }
}

}  // namespace

// Exits with 2 when neither a socket nor --uhid is given, 1 when setup or serving throws, and 0
// after a stop signal or quit. CLI11_PARSE returns its own status on a parse error or help.
int main(int argc, char** argv) {
    CLI::App app{"servosim - a simulated servo programming adapter on a Unix-domain socket"};
    app.set_version_flag("--version", std::string("servosim ") + std::string(build::kVersion));

    std::string socketPath, optionsText, scriptPath;
    unsigned unplugAt = 0;
    bool commands = false, verbose = false;
#ifdef SERVOPROG_HAVE_UHID
    // With uhid support, --socket is optional and excludes --uhid. The check after parsing makes
    // sure one of the two was given.
    bool uhid = false;
    std::string serial;
    auto* socketOption = app.add_option("--socket", socketPath, "Path of the socket to serve");
    app.add_flag("--uhid", uhid,
                 "Serve the adapter as a virtual USB HID device through /dev/uhid instead, for the hid device "
                 "URI (needs the uhid module and write access to /dev/uhid; unplugs destroy the device)")
        ->excludes(socketOption);
    // The check passes when the lambda returns an empty string, so a serial of up to 63 characters
    // is accepted. That matches copyText, which keeps a terminating zero.
    app.add_option("--serial", serial,
                   "With --uhid: the adapter's USB serial number, up to 63 characters, so that several adapters "
                   "can be told apart (servoctl list, --device hid:serial=SERIAL)")
        ->check([](const std::string& s) { return s.size() < 64 ? std::string() : "at most 63 characters"; });
#else
    // Without uhid support the socket is the only transport, so CLI11 itself requires it.
    app.add_option("--socket", socketPath, "Path of the socket to serve")->required();
#endif
    app.add_option("--options", optionsText, "Simulator options key=value,key=value (keys below)");
    // The same keys as single options; they win over --options.
    std::map<std::string, std::string> single;
    // Each key also becomes a --KEY option bound to single[key]. An empty value means the option
    // was not given.
    const std::pair<const char*, const char*> keyFlags[] = {
        {"model", "Servo model: 850, 855, 760 or none"},
        {"mode", "Adapter mode at start (6 serves the servo)"},
        {"product", "USB product string"},
        {"fw", "Servo firmware version, 6 hex digits"},
        {"boot", "Bootloader version, 4 characters"},
        {"module", "Bootloader module identification, 4 hex digits"},
        {"name", "Servo name, up to 8 characters"},
        {"date", "Manufacture date YEAR-MONTH-DAY"},
        {"block", "The servo's parameter block at start, 95 bytes as 190 hex digits"},
        {"noservo", "Identity reply with no servo: model0, status0 or error"},
        {"unplug-after", "Close the connection right after answering the N-th request"},
        {"silent-after", "Stop answering after N requests"},
        {"flip", "OFFSET:MASK - the servo stores that parameter byte XOR MASK"},
    };
    for (const auto& [key, help] : keyFlags) app.add_option(std::string("--") + key, single[key], help);
    // 0 means no fault. Otherwise the K-th request closes the connection without an answer.
    app.add_option("--unplug-at", unplugAt, "Close the connection when the K-th request arrives, unanswered");
    app.add_option("--servo-script", scriptPath, "Run servo script commands from FILE (see below)");
    app.add_flag("--commands", commands, "Read servo script commands from standard input");
    app.add_flag("-v,--verbose", verbose, "Log every request and reply to standard error");
    app.footer(std::string("Simulator option keys (--options):\n") + simOptionsHelp() + "\n" + kScriptHelp);

    CLI11_PARSE(app, argc, argv);
#ifdef SERVOPROG_HAVE_UHID
    if (socketPath.empty() && !uhid) {
        std::cerr << "servosim: give --socket PATH or --uhid\n" << app.help();
        return 2;
    }
#endif

    try {
        auto options = parseSimOptions(optionsText);
        // Single options are applied after --options is parsed, so --mode 0 overrides mode=6 given
        // inside --options.
        for (const auto& [key, value] : single)
            if (!value.empty()) applySimOption(options, key, value);

        SimulatedAdapter adapter(options);
        if (unplugAt != 0) adapter.faultAt(unplugAt, FaultKind::Unplug);
        ServoScript script;
        if (!scriptPath.empty()) script.load(scriptPath);

#ifdef SERVOPROG_HAVE_UHID
        if (uhid) {
            // The HID device takes its name from the adapter model's product string, and its
            // vendor and product IDs from the same options, so it shows what the simulated adapter
            // reports.
            UhidServer server({adapter.model().product(), serial, options.vendorId, options.productId});
            SocketServer::installStopSignals();
            if (commands) server.watchStandardInput();
            // Standard input is watched before the device is created, so commands typed early are
            // already collected on the first wait.
            server.listen();
            // std::endl flushes, so a process reading standard output sees this line as soon as
            // listen() has returned without throwing.
            std::cout << "servosim: adapter created through /dev/uhid" << std::endl;
            serve(server, adapter, script, verbose);
            // Output reports without report ID 4 were dropped unanswered; their count is printed
            // once at exit.
            if (server.foreignReports() != 0)
                std::cerr << "servosim: ignored " << server.foreignReports() << " output reports without report ID 4\n";
            return 0;
        }
#endif
        SocketServer server(socketPath);
        SocketServer::installStopSignals();
        if (commands) server.watchStandardInput();
        server.listen();
        // Printed only after listen() succeeded, so the line means the socket file exists.
        std::cout << "servosim: listening on " << socketPath << std::endl;
        serve(server, adapter, script, verbose);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "servosim: " << e.what() << "\n";
        return 1;
    }
}
