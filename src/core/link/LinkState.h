// Adapter state shared by the link flows and the commands.
#pragma once

#include <string>

#include "link/Report.h"
#include "link/Transport.h"

namespace servoprog::link {

struct LinkState {
    HidDevice* AdapterDevice = nullptr;  // the checked-out adapter, or none
    bool AdapterAttached = false;        // a matching device is held
    bool AdapterReady = false;           // it passed checkAdapter
    bool AdapterAnnounced = false;       // "Adapter plug-in!" was logged by the last check
    // Request and reply buffers of the block and raw exchanges. Never
    // cleared: bytes a request does not set keep what an earlier one left.
    Report OutReport{};
    Report InReport{};
};

// What the presence poll knows about the servo.
struct PollState {
    bool PollBusy = false;   // a poll exchange began and did not complete
    int ServoModel = 0;      // 850, 855, 760 (Read only) or 0
    bool ServoPresent = false;
    bool ServoWasPresent = false;
    std::string ServoName;
    // The rest of the servo's identity, as the plug-in read or the Read
    // command found it; empty until known.
    std::string ServoFirmware;     // "V010602"
    std::string ServoManufacture;  // "2020/7/15"
    // Whether the Default command may be sent: the window's Default button
    // shows it, and the Default flow refuses while it is false.
    bool DefaultAvailable = true;
    // The editor holds this servo's own settings (the plug-in read or Read put
    // them there). False after a failed read, a removal or an Open: then a
    // Write would send the editor's values for settings nobody chose.
    bool ServoSettingsShown = false;
};

}  // namespace servoprog::link
