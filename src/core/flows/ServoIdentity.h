// What the tool shows about a servo: firmware version text, name and
// manufacture date. Shared by the presence poll and the Read command.
#pragma once

#include <cstdint>
#include <string>

#include "core/params/ParameterBlock.h"
#include "core/view/View.h"

namespace servoprog::flows {

// "V" and the three version bytes as two-digit upper-case hex: V010602.
std::string firmwareVersionText(std::uint8_t a, std::uint8_t b, std::uint8_t c);

// Bytes 64..71; "*" shows as a blank; a zero byte ends the name early.
std::string servoNameFromBlock(const params::ParameterBlock& block);

// year/month/day without leading zeros, e.g. 2020/7/15.
std::string manufactureDateFromBlock(const params::ParameterBlock& block);

// Captions of the information labels; each ends with the blank the value follows.
inline constexpr const char* kNameCaption = "Servo Name: ";
inline constexpr const char* kManufactureCaption = "Manufacture: ";
inline constexpr const char* kFirmwareCaption = "Firmware: ";

// Sets the six information labels back to their bare captions (standard page,
// then compact page).
void resetInfoLabels(View& view);

}  // namespace servoprog::flows
