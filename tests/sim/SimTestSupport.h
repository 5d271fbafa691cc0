// Requests built byte by byte, the way the adapter expects them on the wire.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/link/Report.h"

namespace servoprog::sim::testing {

// Lays out a block request: report ID 4 in byte 0, the command in byte 1, the 16-bit address high
// byte first in bytes 2 and 3, the length in byte 4, and any payload from byte 5. For example,
// address 0x0600 gives bytes 6 and 0.
inline link::Report blockRequest(std::uint8_t command, std::uint16_t address, std::uint8_t length,
                                 std::initializer_list<std::uint8_t> payload = {}) {
    link::Report r{};
    r[0] = 4;
    r[1] = command;
    r[2] = static_cast<std::uint8_t>(address >> 8);
    r[3] = static_cast<std::uint8_t>(address & 0xFF);
    r[4] = length;
    std::size_t i = 5;
    for (auto b : payload) r[i++] = b;
    return r;
}

inline link::Report blockWrite(std::uint8_t command, std::uint16_t address, const std::vector<std::uint8_t>& data) {
    // The length byte is data.size() truncated to 8 bits, and the data is copied from byte 5.
    link::Report r = blockRequest(command, address, static_cast<std::uint8_t>(data.size()));
    for (std::size_t i = 0; i < data.size(); ++i) r[5 + i] = data[i];
    return r;
}

// The raw form has no address: byte 2 holds the payload length, and the payload starts at byte 3.
inline link::Report rawRequest(std::uint8_t command, const std::vector<std::uint8_t>& payload) {
    link::Report r{};
    r[0] = 4;
    r[1] = command;
    r[2] = static_cast<std::uint8_t>(payload.size());
    for (std::size_t i = 0; i < payload.size(); ++i) r[3 + i] = payload[i];
    return r;
}

// Reply payloads start at byte 5, as request payloads do.
inline std::vector<std::uint8_t> payloadOf(const link::Report& reply, std::size_t count) {
    return {reply.begin() + 5, reply.begin() + 5 + static_cast<std::ptrdiff_t>(count)};
}

}  // namespace servoprog::sim::testing
