// Firmware texts for the tests: identification lines, erase lines and Intel
// HEX records written out, and the text packed into a *.sfw file with the
// cipher component.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/crypto/TXAes.h"
#include "core/firmware/FirmwareKey.h"
#include "servoprog/BuildSettings.h"

namespace servoprog::testing {

inline std::string hex2(unsigned byte) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte & 0xFFu);
    return text;
}

// "@", the two module identification bytes, the module name padded to 8.
inline std::string idLine(std::uint8_t first, std::uint8_t second, std::string name) {
    name.resize(8, ' ');
    return "@" + hex2(first) + hex2(second) + name;
}

inline std::string eraseLine(std::uint8_t a, std::uint8_t b) { return "$" + hex2(a) + hex2(b); }

// An Intel HEX record with its correct checksum.
inline std::string hexRecord(std::uint8_t type, std::uint16_t address, const std::vector<std::uint8_t>& data) {
    unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
    std::string line = ":" + hex2(static_cast<unsigned>(data.size())) + hex2(address >> 8) + hex2(address & 0xFF) +
                       hex2(type);
    for (auto b : data) {
        line += hex2(b);
        sum += b;
    }
    return line + hex2((0x100 - (sum & 0xFF)) & 0xFF);
}
inline std::string dataRecord(std::uint16_t address, const std::vector<std::uint8_t>& data) {
    return hexRecord(0x00, address, data);
}
inline std::string endOfFileRecord() { return ":00000001FF"; }

// 16 bytes of data for address `address`, different for every address.
inline std::vector<std::uint8_t> sampleData(std::uint16_t address, std::size_t count = 16) {
    std::vector<std::uint8_t> data(count);
    for (std::size_t i = 0; i < count; ++i) data[i] = static_cast<std::uint8_t>((address + i) * 7 + 3);
    return data;
}

// The identification line, `records` data records of 16 bytes at addresses
// 16, 32, ..., and the end-of-file record.
inline std::vector<std::string> recordsText(std::size_t records, const std::string& id = idLine(1, 2, "SRV850")) {
    std::vector<std::string> text{id};
    for (std::size_t j = 1; j <= records; ++j) {
        const auto address = static_cast<std::uint16_t>(16 * j);
        text.push_back(dataRecord(address, sampleData(address)));
    }
    text.push_back(endOfFileRecord());
    return text;
}

inline std::string joinLines(const std::vector<std::string>& lines, const std::string& eol = "\r\n") {
    std::string text;
    for (const auto& l : lines) text += l + eol;
    return text;
}

inline void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Encrypts `text` into `sfw` with `key` through a plain-text file beside it.
inline void packFirmware(const std::filesystem::path& sfw, const std::string& text,
                         const firmware::FirmwareKey& key = firmware::defaultFirmwareKey()) {
    const auto plain = std::filesystem::path(sfw).replace_extension(".txt");
    writeText(plain, text);
    crypto::TXAes aes;
    aes.setKeyLength(16);
    ASSERT_TRUE(aes.encryptFile(plain.string(), sfw.string(), key.data()));
    std::filesystem::remove(plain);
}

// Gives `sfw` a header block that states the plain length `length`; the body
// stays as it was.
inline void setHeaderLength(const std::filesystem::path& sfw, std::int32_t length,
                            const firmware::FirmwareKey& key = firmware::defaultFirmwareKey()) {
    std::array<std::uint8_t, 16> plain;
    plain.fill(build::kAesFillerByte);
    const auto bits = static_cast<std::uint32_t>(length);
    for (std::size_t i = 0; i < 4; ++i) plain[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    std::array<std::uint8_t, 16> header;
    crypto::TXAes aes;
    aes.setKeyLength(16);
    ASSERT_TRUE(aes.encryptBlock(plain.data(), header.data(), key.data()));
    std::fstream file(sfw, std::ios::binary | std::ios::in | std::ios::out);
    file.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    ASSERT_TRUE(file.good());
}

inline void appendBytes(const std::filesystem::path& path, std::size_t count, char value) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << std::string(count, value);
}

// The flash image a text describes: address -> byte of every data record.
inline std::map<std::uint32_t, std::uint8_t> flashImage(const std::vector<std::string>& lines) {
    std::map<std::uint32_t, std::uint8_t> image;
    for (const auto& line : lines) {
        if (line.size() < 11 || line[0] != ':' || line.substr(7, 2) != "00") continue;
        const unsigned count = std::stoul(line.substr(1, 2), nullptr, 16);
        const unsigned address = std::stoul(line.substr(3, 4), nullptr, 16);
        for (unsigned i = 0; i < count; ++i) {
            image[(address + i) & 0xFFFF] = static_cast<std::uint8_t>(std::stoul(line.substr(9 + 2 * i, 2), nullptr, 16));
        }
    }
    return image;
}

}  // namespace servoprog::testing
