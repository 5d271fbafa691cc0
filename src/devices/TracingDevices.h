// A report trace for bug reports: wraps a device controller so that every
// report written to or read from its devices is also written as one line of
// hex, with the milliseconds since the trace began and the command's name:
//
//      12 ms  -> identify        04 8A 00 00 04 00 ...
//      14 ms  <- identify        04 01 00 00 00 03 01 06 02 ...
//    5015 ms  <- identify        (no reply)
#pragma once

#include <memory>
#include <string>

#include "core/link/Transport.h"

namespace servoprog::devices {

// Where the lines go: "-" is standard error, anything else a file that is
// created (or emptied) when the trace starts. Throws std::runtime_error when
// the file cannot be created.
std::unique_ptr<link::DeviceController> withReportTrace(std::unique_ptr<link::DeviceController> inner,
                                                        const std::string& destination);

}  // namespace servoprog::devices
