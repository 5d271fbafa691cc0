// How a firmware update ended, for the caller that acts on it (an exit
// status, a station's record). The status log tells the user the same.
#pragma once

namespace servoprog::flows {

enum class UpdateOutcome {
    Ok,           // "Success Update!": the whole text went to the servo and boot mode was left
    NotReady,     // no adapter ready, or a poll under way: nothing was sent
    Cancelled,    // the user cancelled the file dialog or answered No to the module question
    Damaged,      // the chosen file is no usable firmware: it cannot be opened, holds no firmware text,
                  // or is damaged
    Refused,      // the bootloader is too old, or the file is another module's firmware
    Failed,       // the adapter or the bootloader failed, or the file could not be decoded here, before
                  // the first frame went out: the servo's firmware is untouched
    Interrupted,  // the transfer broke off after it began: the servo may hold part of a firmware
};

}  // namespace servoprog::flows
