// The four exchange operations: block reads and writes in chunks of at most
// 59 bytes (one request, one reply each, 25 ms pause before every chunk), and
// the raw request/reply pair of the bootloader. They report failure by their
// result only; the calling command decides what the user is told.
#pragma once

#include <cstdint>

#include "core/link/Clock.h"
#include "core/link/LinkState.h"

namespace servoprog::link {

inline constexpr unsigned kChunkPauseMs = 25;

class ReportExchange {
public:
    ReportExchange(LinkState& state, Clock& clock) : s_(state), clock_(clock) {}

    // Reads `count` bytes from `address` with `command` into `destination`.
    // True when every chunk got a reply with status != 0 and error == 0.
    bool readBlock(std::uint8_t command, std::uint16_t address, std::uint8_t* destination,
                   std::uint16_t count);
    // Writes `count` bytes; true when every chunk got a reply with status != 0
    // (the error byte is not examined).
    bool writeBlock(std::uint8_t command, std::uint16_t address, const std::uint8_t* source,
                    std::uint16_t count);
    // One raw request, no reply read. A count of exactly 5 sends length 4 and
    // the last four data bytes (the bootloader version request's shape).
    bool sendReport(std::uint8_t command, const std::uint8_t* data, int count);
    // One reply; copies `count` payload bytes. Returns count, or 0 on failure.
    int receiveReport(std::uint8_t* destination, int count);

private:
    void setBlockHeader(std::uint8_t command, std::uint16_t address, std::uint8_t length);
    bool exchangeChunk();

    LinkState& s_;
    Clock& clock_;
};

}  // namespace servoprog::link
