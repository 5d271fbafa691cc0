// The status-log lines of the Read, Write and Default commands.
#pragma once

namespace servoprog::flows::msg {

// Errors 01 and 02 share their text; only the number tells a not-ready adapter from an absent
// servo.
inline constexpr const char* kReadNotReady = "Error 01:Please check connect of module!";
inline constexpr const char* kReadNoServo = "Error 02:Please check connect of module!";
inline constexpr const char* kReadFailed = "Error 03:Can't read parameter!";
inline constexpr const char* kReadOk = "Success read parameter!";

// Write's failures are numbered 04 to 06. 04 is the read that Write does itself, kept apart from
// Read's 03.
inline constexpr const char* kWriteNotReady = "Error 05:Please check connect or module";
inline constexpr const char* kWriteReadFailed = "Error 04:Can't read parameter!";
inline constexpr const char* kWriteFailed = "Error 06:Can't write parameter!";
inline constexpr const char* kWriteOk = "Success write parameter!";

// Default's lines carry no error number.
inline constexpr const char* kDefaultOk = "Success to default!";
inline constexpr const char* kDefaultFailed = "Error! Can't set default!";

}  // namespace servoprog::flows::msg
