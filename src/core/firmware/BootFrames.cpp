/*
 * Builds the frames sent to the bootloader. Each frame is assembled in a 64-byte buffer prefilled
 * with kBufferFill, and its first 22 bytes are copied out, so any byte that no field or random
 * fill reaches keeps the fill value. Masking is a separate step, applied to a finished frame.
 */
#include "core/firmware/BootFrames.h"

#include <algorithm>

namespace servoprog::firmware {
namespace {

using Buffer = std::array<std::uint8_t, kFrameBufferSize>;

Buffer freshBuffer() {
    Buffer buffer;
    buffer.fill(kBufferFill);
    return buffer;
}

Frame frameOf(const Buffer& buffer) {
    Frame frame;
    std::copy_n(buffer.begin(), kFrameSize, frame.begin());
    return frame;
}

void fillRandom(Buffer& buffer, std::size_t from, RandomSource& random) {
    for (std::size_t i = from; i < kFrameSize; ++i) buffer[i] = random.fillByte();
}

}  // namespace

Frame buildEraseFrame(const std::array<std::uint8_t, 2>& eraseBytes, RandomSource& random) {
    Buffer buffer = freshBuffer();
    buffer[0] = kEraseFrameTag;
    buffer[1] = eraseBytes[0];
    buffer[2] = eraseBytes[1];
    fillRandom(buffer, 3, random);
    return frameOf(buffer);
}

RecordFrame buildRecordFrame(const DataRecord& record, RandomSource& random) {
    Buffer buffer = freshBuffer();
    buffer[0] = kRecordFrameTag;
    const std::size_t pairs = std::min(record.pairCount(), kMaxRecordPairs);
    std::copy_n(record.pairs.begin(), pairs, buffer.begin() + 1);
    const std::size_t checksumAt = std::size_t{record.byteCount()} + kRecordFixedPairs;  // LL + 5
    // The ack is read before the fill replaces it. LL 16 puts the checksum at byte 21, which is
    // then randomised. LL 17 puts it at byte 22, which is kept only in the buffer.
    const std::uint8_t expected = checksumAt < buffer.size() ? buffer[checksumAt] : kBufferFill;
    if (record.byteCount() <= kMaxFilledDataBytes) fillRandom(buffer, checksumAt, random);
    return {frameOf(buffer), expected};
}

Frame buildChallenge(RandomSource& random) {
    Frame challenge;
    for (auto& b : challenge) b = random.fillByte();
    return challenge;
}

Frame masked(const Frame& frame, const Frame& mask) {
    Frame out;
    for (std::size_t i = 0; i < kFrameSize; ++i) out[i] = static_cast<std::uint8_t>(frame[i] ^ mask[i]);
    return out;
}

}  // namespace servoprog::firmware
