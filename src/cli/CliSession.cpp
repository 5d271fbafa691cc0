/*
 * Builds the objects a servoctl command works with: a device controller from the global options
 * (or NoDevices offline), a CliView, and a flows::Controller over the view, devices, clock and
 * editor. The controller is started in the constructor and shut down in the destructor, and after
 * every answer the view pumps the devices. connectAdapter pumps until the adapter is ready or 1.5
 * s pass; pollOnce, requireServoSettings and openParameterFile turn flow outcomes into CliExit
 * statuses.
 */
#include "cli/CliSession.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "devices/DeviceFactory.h"

namespace servoprog::cli {

std::unique_ptr<link::DeviceController> openDevices(const GlobalOptions& globals) {
    try {
        // Both a bad URI and a trace file that cannot be made end as a usage error.
        return devices::makeDeviceController(globals.deviceUri, {globals.timeoutMs, globals.trace});
    } catch (const std::invalid_argument& e) {
        throw CliExit(kExitUsage, e.what());
    } catch (const std::runtime_error& e) {  // the trace file
        throw CliExit(kExitUsage, e.what());
    }
}

namespace {
// No bus at all: nothing arrives, nothing can be checked out.
class NoDevices final : public link::DeviceController {
public:
    void pump() override {}
    link::HidDevice* checkOutById(std::uint16_t, std::uint16_t) override { return nullptr; }
    void release(link::HidDevice*) override {}
};
}  // namespace

CliSession::CliSession(const GlobalOptions& globals) : CliSession(openDevices(globals), CliView(stderr)) {
    view_.setQuiet(globals.quiet);
}

CliSession::CliSession(const GlobalOptions& globals, LineSink statusLines)
    : CliSession(openDevices(globals), CliView(std::move(statusLines))) {
    view_.setQuiet(globals.quiet);
}

CliSession::CliSession(Offline) : CliSession(std::make_unique<NoDevices>(), CliView(stderr)) {}

CliSession::CliSession(std::unique_ptr<link::DeviceController> devices, CliView view)
    : view_(std::move(view)),
      devices_(std::move(devices)),
      controller_(std::make_unique<flows::Controller>(view_, *devices_, clock_, editor_)) {
    controller_->start();
    // Pumping after each answer lets arrivals and unplugs reach the controller while a flow waits
    // on the user.
    view_.setAfterAnswer([this] { pump(); });
}

CliSession::~CliSession() {
    // The controller is shut down while the view and devices it refers to still exist.
    if (controller_) controller_->shutDown();
}

void CliSession::pump() { devices_->pump(); }

void CliSession::connectAdapter() {
    // Arrivals come from pump(); a device model on a socket or a freshly
    // plugged adapter may need a moment, so keep pumping for a little while.
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(1500);
    for (;;) {
        pump();
        const auto& link = controller_->linkState();
        if (link.adapterReady) return;
        // An adapter that is attached but not ready has failed its check, so waiting longer would
        // not help.
        if (link.adapterAttached) throw CliExit(kExitNoAdapter, "the adapter failed its check (unexpected mode or no answer)");
        if (steady_clock::now() >= deadline) break;
        // The wait is the pump interval, capped at 50 ms: an interval of 200 ms still checks the
        // deadline every 50 ms.
        std::this_thread::sleep_for(milliseconds(std::min(devices_->pumpIntervalMs(), 50u)));
    }
    const std::string problem = devices_->accessProblem();
    // A problem with access to the device is reported before the choice's text for an absent
    // adapter.
    throw CliExit(kExitNoAdapter, problem.empty() ? devices_->choice().absentText() : problem);
}

flows::PollOutcome CliSession::pollOnce() {
    // While the view's poll timer is off, no tick runs and the adapter counts as not ready.
    return view_.pollTimerOn() ? controller_->pollTick() : flows::PollOutcome::AdapterNotReady;
}

void CliSession::requireServoSettings() {
    switch (controller_->loadServoSettings()) {
    case flows::ReadOutcome::Ok:
        return;
    case flows::ReadOutcome::NotDecoded:
        throw CliExit(kExitFailed, "the settings of a model 760 servo cannot be decoded by this tool; nothing was changed on the servo");
    case flows::ReadOutcome::NotReady:
    case flows::ReadOutcome::NoServo:
    case flows::ReadOutcome::Failed:
        break;
    }
    // The remaining outcomes fail with status 1, and the Read line says why.
    throw CliExit(fail());
}

void CliSession::openParameterFile(const std::string& file, params::ServoModel model) {
    controller_->assumeServoModel(model);
    view_.answerOpen(file);
    // The CliExit carries no message because Open's error line has already said why.
    if (controller_->openSettingsFile() != flows::OpenOutcome::Opened) throw CliExit(kExitUsage);
}

int CliSession::fail(int status) {
    view_.revealLastLine();
    return status;
}

}  // namespace servoprog::cli
