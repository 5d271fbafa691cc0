// What the tool shows about a servo: firmware version text, name, manufacture
// date, and whether the servo supports the Default command. Shared by the
// presence poll and the Read command.
#pragma once

#include <cstdint>
#include <string>

#include "core/view/View.h"

namespace servoprog::flows {

// Block offsets of the identity fields.
inline constexpr std::size_t kManufactureDayOffset = 48;
inline constexpr std::size_t kManufactureMonthOffset = 49;
inline constexpr std::size_t kManufactureYearOffset = 50;  // year - 2000
inline constexpr std::size_t kNameOffset = 64;
inline constexpr std::size_t kNameLength = 8;

// "V" and the three version bytes as two-digit upper-case hex: V010602.
std::string firmwareVersionText(std::uint8_t a, std::uint8_t b, std::uint8_t c);

// Bytes 64..71; "*" shows as a blank; a zero byte ends the name early.
std::string servoNameFromBlock(const std::uint8_t* block);

// year/month/day without leading zeros, e.g. 2020/7/15.
std::string manufactureDateFromBlock(const std::uint8_t* block);

// Model-850 servos made in July 2020 or later know the Default command.
bool defaultAvailableForDate(const std::uint8_t* block);
// The one rule for the Default command, given the servo's model and block:
// only an 850 made in July 2020 or later.
bool defaultAvailableFor(int servoModel, const std::uint8_t* block);

// Captions of the information labels; each ends with the blank the value follows.
inline constexpr const char* kNameCaption = "Servo Name: ";
inline constexpr const char* kManufactureCaption = "Manufacture: ";
inline constexpr const char* kFirmwareCaption = "Firmware: ";

// Sets the six information labels back to their bare captions (standard page,
// then compact page).
void resetInfoLabels(View& view);

}  // namespace servoprog::flows
