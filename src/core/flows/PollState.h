// What the presence poll knows about the servo, shared by the flows.
#pragma once

#include <string>

#include "core/params/ServoModel.h"

namespace servoprog::flows {

struct PollState {
    bool pollBusy = false;   // a poll exchange began and did not complete
    params::ServoModel servoModel = params::ServoModel::None;  // the 760 is known to Read only
    bool servoPresent = false;
    bool servoWasPresent = false;
    std::string servoName;
    // The rest of the servo's identity, as the plug-in read or the Read
    // command found it; empty until known.
    std::string servoFirmware;     // "V010602"
    std::string servoManufacture;  // "2020/7/15"
    // Whether the Default command may be sent: the window's Default button
    // shows it, and the Default flow refuses while it is false.
    bool defaultAvailable = true;
    // The editor holds this servo's own settings (the plug-in read or Read put
    // them there). False after a failed read, a removal or an Open: then a
    // Write would send the editor's values for settings nobody chose.
    bool servoSettingsShown = false;
};

}  // namespace servoprog::flows
