// The status-log lines of the adapter lifecycle and the presence poll.
#pragma once

namespace servoprog::flows::msg {

inline constexpr const char* kAdapterInfoPrefix = "Info:";  // followed by the adapter's product string
inline constexpr const char* kAdapterPlugIn = "Adapter plug-in!";
inline constexpr const char* kAdapterSwitchedBack = "Initial read parameter!";  // was left in update mode
inline constexpr const char* kAdapterRemove = "Adapter remove!";
inline constexpr const char* kServoPlugIn = "Servo plug-in!";
inline constexpr const char* kServoRemove = "Servo remove!";

}  // namespace servoprog::flows::msg
