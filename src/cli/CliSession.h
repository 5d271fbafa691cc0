// What every device command of servoctl does first: open the device URI, let
// the adapter arrive (with its check, as in the window), then run one poll
// tick so the servo is known.
#pragma once

#include <memory>
#include <string>

#include "cli/CliView.h"
#include "cli/CommandRegistry.h"
#include "core/flows/Controller.h"
#include "core/link/Clock.h"
#include "core/params/EditorModel.h"

namespace servoprog::cli {

// The device controller of `globals`' device URI, with its trace. Throws
// CliExit(2) for a bad device URI or a trace file that cannot be made.
std::unique_ptr<link::DeviceController> openDevices(const GlobalOptions& globals);

class CliSession {
public:
    // Builds the controller on the device of `globals`. Throws CliExit(2) for
    // a bad device URI.
    explicit CliSession(const GlobalOptions& globals);
    // The same, its status lines going to `statusLines` instead of stderr.
    CliSession(const GlobalOptions& globals, LineSink statusLines);
    // A session without any device, for work on files.
    struct Offline {};
    explicit CliSession(Offline);
    ~CliSession();

    // Waits (bounded) for the adapter to arrive and pass its check; throws
    // CliExit(3) with a clear message when it does not.
    void connectAdapter();
    // One tick of the presence poll, as the window's timer would run it.
    flows::PollOutcome pollOnce();
    // Both, the usual start of a device command.
    flows::PollOutcome start() {
        connectAdapter();
        return pollOnce();
    }
    // Makes sure the editor holds the plugged servo's own settings (reading
    // them when the poll's plug-in read did not), so that changing some of
    // them and writing sends the servo back its own values for the rest.
    // Throws CliExit(1) when they cannot be had; the Read command's line has
    // said why.
    void requireServoSettings();
    // Opens a parameter file (.svo) into the editor as the settings of
    // `model`, as Open does; throws CliExit(2) when it is no parameter file
    // (Open's error line has said why).
    void openParameterFile(const std::string& file, params::ServoModel model);
    // A flow's outcome failed the command: returns `status` for it, and in
    // quiet mode shows the flow's last status line, which says why.
    int fail(int status = kExitFailed);
    // Lets the device controller deliver arrivals and unplugs.
    void pump();

    flows::Controller& controller() { return *controller_; }
    CliView& view() { return view_; }
    params::EditorModel& editor() { return editor_; }
    link::DeviceController& devices() { return *devices_; }

private:
    CliSession(std::unique_ptr<link::DeviceController> devices, CliView view);

    CliView view_;
    params::EditorModel editor_;
    link::SystemClock clock_;
    std::unique_ptr<link::DeviceController> devices_;
    std::unique_ptr<flows::Controller> controller_;
};

}  // namespace servoprog::cli
