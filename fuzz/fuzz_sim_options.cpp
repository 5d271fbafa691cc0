// The simulator's options ("sim:OPTIONS", servosim --options) and its servo
// script lines (servosim --script). The input's first line is the options,
// every further line a script line. Options that are taken then drive a whole
// simulated adapter through the window's flows (arrival, poll, Read, Write),
// and the script runs on it: what the parser lets through must be safe to use.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "RecordingView.h"
#include "core/flows/Controller.h"
#include "core/link/Clock.h"
#include "core/params/EditorModel.h"
#include "sim/ServoScript.h"
#include "sim/SimController.h"
#include "sim/SimOptions.h"

using namespace servoprog;

namespace {

bool refusalNamesOption(const std::invalid_argument& e) {
    const std::string message = e.what();
    return message.rfind("simulator option ", 0) == 0 || message.rfind("unknown simulator option ", 0) == 0;
}

void driveAdapter(const sim::SimOptions& options, sim::ServoScript& script) {
    sim::SimController devices(options);
    testing::RecordingView view;
    link::NoSleepClock clock;
    params::EditorModel editor;
    flows::Controller controller(view, devices, clock, editor);
    controller.start();
    devices.pump();
    controller.pollTick();
    controller.readSettings();
    controller.writeSettings();
    script.run(devices.adapter(0), sim::ServoScript::Clock::time_point{});
    controller.pollTick();
    controller.readSettings();
    controller.shutDown();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = text.find('\n');
    const std::string_view optionText = text.substr(0, newline);

    sim::SimOptions options;
    try {
        options = sim::parseSimOptions(optionText);
    } catch (const std::invalid_argument& e) {
        FUZZ_CHECK(refusalNamesOption(e), "a refused option is named");
        return 0;
    }
    FUZZ_CHECK(options.bootVersion.size() == 4, "the boot version has 4 characters");
    FUZZ_CHECK(!options.name || options.name->size() <= 8, "a servo name has at most 8 characters");
    FUZZ_CHECK(!options.flip || options.flip->first < 95, "a flipped byte lies in the parameter block");

    sim::ServoScript script;
    std::size_t lines = 0;
    for (std::size_t start = newline; start != std::string_view::npos && lines < 64; ++lines) {
        const std::size_t end = text.find('\n', start + 1);
        const std::string_view line = text.substr(start + 1, end == std::string_view::npos ? end : end - start - 1);
        start = end;
        try {
            script.add(line);
        } catch (const std::invalid_argument& e) {
            const std::string message = e.what();
            FUZZ_CHECK(message.rfind("servo script: ", 0) == 0 || refusalNamesOption(e),
                       "a refused script line is named");
        }
    }
    driveAdapter(options, script);
    return 0;
}
