/*
 * Turns the identity bytes from the poll reply and the parameter block into the text the
 * information labels show, and puts those labels back to their bare captions.
 */
#include "core/flows/ServoIdentity.h"

#include <cstdio>

#include "core/params/BlockLayout.h"

namespace servoprog::flows {


std::string firmwareVersionText(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    // Eight bytes fit exactly: "V", three two-digit hex pairs and the terminating zero. For
    // example, bytes 0x01, 0x06 and 0x02 give V010602.
    char text[8];
    std::snprintf(text, sizeof text, "V%.2X%.2X%.2X", a, b, c);
    return text;
}

std::string servoNameFromBlock(const params::ParameterBlock& block) {
    std::string name;
    // At most NameLength bytes are copied, so a name that fills its field with no zero byte still
    // stops at the field's end.
    for (std::size_t i = 0; i < params::offset::NameLength; ++i) {
        const auto c = static_cast<char>(block[params::offset::NameChars + i]);
        if (c == '\0') break;
        name.push_back(c == '*' ? ' ' : c);
    }
    return name;
}

std::string manufactureDateFromBlock(const params::ParameterBlock& block) {
    char text[24];
    // The year byte counts from 2000, so bytes 20, 7 and 15 give 2020/7/15.
    std::snprintf(text, sizeof text, "%d/%d/%d", block[params::offset::ManufactureYear] + 2000,
                  block[params::offset::ManufactureMonth], block[params::offset::ManufactureDay]);
    return text;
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
