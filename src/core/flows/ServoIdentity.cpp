#include "core/flows/ServoIdentity.h"

#include <cstdio>

namespace servoprog::flows {


std::string firmwareVersionText(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    char text[8];
    std::snprintf(text, sizeof text, "V%.2X%.2X%.2X", a, b, c);
    return text;
}

std::string servoNameFromBlock(const std::uint8_t* block) {
    std::string name;
    for (std::size_t i = 0; i < kNameLength; ++i) {
        const auto c = static_cast<char>(block[kNameOffset + i]);
        if (c == '\0') break;
        name.push_back(c == '*' ? ' ' : c);
    }
    return name;
}

std::string manufactureDateFromBlock(const std::uint8_t* block) {
    char text[24];
    std::snprintf(text, sizeof text, "%d/%d/%d", block[kManufactureYearOffset] + 2000,
                  block[kManufactureMonthOffset], block[kManufactureDayOffset]);
    return text;
}

bool defaultAvailableForDate(const std::uint8_t* block) {
    const unsigned year = block[kManufactureYearOffset];
    const unsigned month = block[kManufactureMonthOffset];
    return year > 20 || (year == 20 && month >= 7);
}

bool defaultAvailableFor(int servoModel, const std::uint8_t* block) {
    return servoModel == 850 && defaultAvailableForDate(block);
}

void resetInfoLabels(View& view) {
    view.setInfoLabel(InfoLabel::StdName, kNameCaption);
    view.setInfoLabel(InfoLabel::StdManuf, kManufactureCaption);
    view.setInfoLabel(InfoLabel::StdFirm, kFirmwareCaption);
    view.setInfoLabel(InfoLabel::CompactName, kNameCaption);
    view.setInfoLabel(InfoLabel::CompactManuf, kManufactureCaption);
    view.setInfoLabel(InfoLabel::CompactFirm, kFirmwareCaption);
}

}  // namespace servoprog::flows
