/*
 * Keeps the controller's state behind a pointer to an Impl: references to the view, device
 * controller, clock and editor it is given, a copy of its settings, the link and poll state and a
 * 95-byte parameter block. The constructor registers this controller as the device controller's
 * listener and the destructor clears it, so the device controller must outlive the controller. The
 * form and click handlers shown have empty bodies; the accessors return the Impl's state by
 * reference.
 */
#include "app/Controller.h"

#include "servoprog/BuildSettings.h"

namespace servoprog::app {

// Every byte of the default firmware key is set to the same build constant.
ControllerSettings::ControllerSettings() { firmwareKey.fill(build::kFirmwareKeyByte); }

struct Controller::Impl {
    Impl(View& v, link::DeviceController& dc, link::Clock& c, params::EditorModel& e, ControllerSettings s)
        : view(v), devices(dc), clock(c), editor(e), settings(s) {}
    View& view;
    link::DeviceController& devices;
    link::Clock& clock;
    params::EditorModel& editor;
    ControllerSettings settings;
    link::LinkState link;
    link::PollState poll;
    // Value-initialised with {}, so the block reads as all zeros until something fills it.
    std::array<std::uint8_t, 95> parameterBlock{};
};

Controller::Controller(View& view, link::DeviceController& devices, link::Clock& clock,
                       params::EditorModel& editor, ControllerSettings settings)
    : d_(std::make_unique<Impl>(view, devices, clock, editor, settings)) {
    devices.setListener(this);
}

Controller::~Controller() { d_->devices.setListener(nullptr); }

void Controller::FormCreate() {}
void Controller::FormDestroy() {}
void Controller::jv1Arrival(const link::DeviceInfo&) {}
void Controller::jv1DeviceUnplug(const link::DeviceInfo&) {}
void Controller::tmr1Timer() {}
void Controller::imgReadClick() {}
void Controller::img5Click() {}
void Controller::vgcrnrbtnCornerButton9Click() {}
void Controller::imgOpenClick() {}
void Controller::imgSaveClick() {}
void Controller::imgUPFClick() {}

const link::LinkState& Controller::linkState() const { return d_->link; }
const link::PollState& Controller::pollState() const { return d_->poll; }
std::array<std::uint8_t, 95>& Controller::parameterBlock() { return d_->parameterBlock; }
params::EditorModel& Controller::editor() { return d_->editor; }
link::DeviceController& Controller::devices() { return d_->devices; }

}  // namespace servoprog::app
