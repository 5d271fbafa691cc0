// Which of several adapters plugged into one machine a program is for: any
// (the first free one), the one at a device path, or the one with a serial
// number. Written after "hid:" in a device URI: hid:path=/dev/hidraw3,
// hid:serial=A1B2C3.
#pragma once

#include <string>
#include <string_view>

namespace servoprog::link {

struct DeviceInfo;

struct AdapterChoice {
    enum class By { Any, Path, Serial };
    By by = By::Any;
    std::string value{};  // the path or the serial number

    // Whether `device` is the chosen adapter.
    bool admits(const DeviceInfo& device) const;
    // What a program says when the chosen adapter is not there, e.g.
    // "no programming adapter with serial number A1B2C3 found".
    std::string absentText() const;
    // The choice as it is written in a device URI ("path=P"); empty for Any.
    std::string uriText() const;
};

// Parses "path=P" or "serial=S" (the value is everything after '=', commas
// included; it may not be empty). Throws std::invalid_argument otherwise.
AdapterChoice parseAdapterChoice(std::string_view text);

}  // namespace servoprog::link
