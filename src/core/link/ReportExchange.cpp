/*
 * Moves data between the caller and the adapter through the shared LinkState's two buffers:
 * outReport holds requests and inReport holds replies. readBlock and writeBlock split a transfer
 * into chunks. For each chunk they pause through the clock, fill the block header with
 * setBlockHeader, and do one write-then-read through exchangeChunk. sendReport and receiveReport
 * are the raw halves, called separately: one writes a request with a shorter header, the other
 * reads one reply.
 */
#include "core/link/ReportExchange.h"

#include <algorithm>
#include <cstring>

namespace servoprog::link {

// The address goes big-endian into bytes 2 and 3, so 0x1234 gives 0x12 then 0x34.
void ReportExchange::setBlockHeader(std::uint8_t command, std::uint16_t address, std::uint8_t length) {
    s_.outReport[0] = kReportId;
    s_.outReport[1] = command;
    s_.outReport[2] = static_cast<std::uint8_t>(address >> 8);
    s_.outReport[3] = static_cast<std::uint8_t>(address & 0xFF);
    s_.outReport[4] = length;
}

// The reply overwrites inReport, so each chunk's reply must be used before the next exchange.
bool ReportExchange::exchangeChunk() {
    if (s_.adapterDevice == nullptr) return false;
    if (!s_.adapterDevice->writeReport(s_.outReport)) return false;
    return s_.adapterDevice->readReport(s_.inReport);
}

bool ReportExchange::readBlock(std::uint8_t command, std::uint16_t address,
                               std::uint8_t* destination, std::uint16_t count) {
    std::size_t remaining = count;
    // A count of 0 sends nothing and returns true. If a chunk fails, the chunks before it have
    // already been copied into destination.
    while (remaining > 0) {
        const auto chunk = static_cast<std::uint8_t>(std::min(remaining, kMaxChunk));
        clock_.sleepMs(kChunkPauseMs);
        setBlockHeader(command, address, chunk);
        if (!exchangeChunk()) return false;
        if (s_.inReport[reply::kStatus] == 0 || s_.inReport[reply::kError] != 0) return false;
        std::memcpy(destination, s_.inReport.data() + reply::kPayload, chunk);
        destination += chunk;
        // The cast wraps the address at 16 bits, so 0xFFF0 plus 0x20 gives 0x0010.
        address = static_cast<std::uint16_t>(address + chunk);
        remaining -= chunk;
    }
    return true;
}

bool ReportExchange::writeBlock(std::uint8_t command, std::uint16_t address,
                                const std::uint8_t* source, std::uint16_t count) {
    std::size_t remaining = count;
    while (remaining > 0) {
        const auto chunk = static_cast<std::uint8_t>(std::min(remaining, kMaxChunk));
        clock_.sleepMs(kChunkPauseMs);
        setBlockHeader(command, address, chunk);
        std::memcpy(s_.outReport.data() + kBlockHeaderSize, source, chunk);
        if (!exchangeChunk()) return false;
        if (s_.inReport[reply::kStatus] == 0) return false;
        source += chunk;
        address = static_cast<std::uint16_t>(address + chunk);
        remaining -= chunk;
    }
    return true;
}

bool ReportExchange::sendReport(std::uint8_t command, const std::uint8_t* data, int count) {
    if (!s_.adapterReady || s_.adapterDevice == nullptr) return false;
    // The raw layout puts the length in byte 2 and the payload at kRawHeaderSize, unlike the block
    // header.
    if (count < 0 || count > static_cast<int>(kMaxRawPayload)) return false;
    s_.outReport[0] = kReportId;
    s_.outReport[1] = command;
    if (count == 5) {
        // The bootloader's version request: length 4, the first data byte dropped.
        s_.outReport[2] = 4;
        std::memcpy(s_.outReport.data() + kRawHeaderSize, data + 1, 4);
    } else {
        s_.outReport[2] = static_cast<std::uint8_t>(count);
        if (count > 0) std::memcpy(s_.outReport.data() + kRawHeaderSize, data, static_cast<std::size_t>(count));
    }
    return s_.adapterDevice->writeReport(s_.outReport);
}

int ReportExchange::receiveReport(std::uint8_t* destination, int count) {
    if (!s_.adapterReady || s_.adapterDevice == nullptr) return 0;
    // A count outside 1 to kMaxChunk returns 0 without reading any reply.
    if (count < 1 || count > static_cast<int>(kMaxChunk)) return 0;
    if (!s_.adapterDevice->readReport(s_.inReport)) return 0;
    if (s_.inReport[reply::kStatus] == 0 || s_.inReport[reply::kError] != 0) return 0;
    std::memcpy(destination, s_.inReport.data() + reply::kPayload, static_cast<std::size_t>(count));
    return count;
}

}  // namespace servoprog::link
