// A firmware text of the usual shape for the update benchmarks: line 0 names
// the module (id 01 02, "SRV850"), every 64th line erases a page, the rest are
// 16-byte data records with their checksums, and the end-of-file record
// closes it (`lines` counts it too).
#pragma once

#include <cstdio>
#include <string>

namespace servoprog::bench {

inline std::string hexByte(unsigned v) {
    char t[3];
    std::snprintf(t, sizeof t, "%02X", v & 0xFF);
    return t;
}

inline std::string sampleFirmwareText(int lines) {
    std::string text = "@0102SRV850  \r\n";
    for (int j = 1; j + 1 < lines; ++j) {
        if (j % 64 == 1) {
            text += "$" + hexByte(static_cast<unsigned>(j / 64)) + "00\r\n";
            continue;
        }
        const unsigned address = static_cast<unsigned>(j) * 16;
        unsigned sum = 16 + (address >> 8) + (address & 0xFF);
        std::string line = ":10" + hexByte(address >> 8) + hexByte(address) + "00";
        for (unsigned i = 0; i < 16; ++i) {
            const unsigned b = (address + i * 13) & 0xFF;
            line += hexByte(b);
            sum += b;
        }
        text += line + hexByte(0x100 - (sum & 0xFF)) + "\r\n";
    }
    // A text that sends anything ends with its end-of-file record.
    if (lines > 1) text += ":00000001FF\r\n";
    return text;
}

}  // namespace servoprog::bench
