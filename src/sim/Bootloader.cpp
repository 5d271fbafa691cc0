#include "sim/Bootloader.h"

#include <algorithm>
#include <cstring>

#include "servoprog/BuildSettings.h"

namespace servoprog::sim {
namespace {

constexpr std::uint8_t kEraseFrame = 0x0A;
constexpr std::uint8_t kRecordFrame = 0x3A;  // ':' as in the HEX line
constexpr std::uint8_t kEraseAck = 0x55;
constexpr std::uint8_t kEndAck = 0x55;
constexpr std::uint8_t kDataRecord = 0x00;
// A record frame: 0x3A, LL, address high, address low, type, then data up to
// the end of the 22 bytes, so at most 17 data bytes travel.
constexpr std::size_t kRecordHeader = 5;
constexpr std::size_t kMaxFrameData = kFrameSize - kRecordHeader;

}  // namespace

Bootloader::Bootloader(std::string version, std::array<std::uint8_t, 2> moduleId,
                       std::optional<Frame> challengeReply, std::uint32_t seed)
    : version_(std::move(version)), moduleId_(moduleId), challengeReply_(challengeReply), random_(seed) {
    version_.resize(4, ' ');
}

BootReply Bootloader::version(const std::uint8_t* payload, std::size_t length) {
    const auto& expected = build::kBootVersionPayload;
    if (length != expected.size() || !std::equal(expected.begin(), expected.end(), payload)) return std::nullopt;
    if (!active_) {
        // A fresh boot session.
        active_ = true;
        maskAgreed_ = false;
        checked_ = false;
        flash_.clear();
        erases_.clear();
        recordsWritten_ = framesRejected_ = recordsTruncated_ = 0;
    }
    std::vector<std::uint8_t> reply(version_.begin(), version_.end());
    reply.push_back(moduleId_[0]);
    reply.push_back(moduleId_[1]);
    return reply;
}

BootReply Bootloader::challenge(const std::uint8_t* payload, std::size_t length) {
    if (!active_ || length != kFrameSize) return std::nullopt;
    Frame reply{};
    if (challengeReply_) {
        reply = *challengeReply_;
    } else {
        std::uniform_int_distribution<int> byte(0, 255);
        for (auto& b : reply) b = static_cast<std::uint8_t>(byte(random_));
    }
    for (std::size_t i = 0; i < kFrameSize; ++i) mask_[i] = static_cast<std::uint8_t>(payload[i] ^ reply[i]);
    maskAgreed_ = true;
    return std::vector<std::uint8_t>(reply.begin(), reply.end());
}

BootReply Bootloader::record(const std::uint8_t* payload, std::size_t length) {
    if (!active_ || !maskAgreed_ || length != kFrameSize) {
        ++framesRejected_;
        return std::nullopt;
    }
    Frame frame{};
    for (std::size_t i = 0; i < kFrameSize; ++i) frame[i] = static_cast<std::uint8_t>(payload[i] ^ mask_[i]);

    if (frame[0] == kEraseFrame) {
        erases_.push_back({frame[1], frame[2]});
        return std::vector<std::uint8_t>{kEraseAck};
    }
    if (frame[0] != kRecordFrame) {
        ++framesRejected_;
        return std::nullopt;
    }

    // The acknowledgement is the Intel HEX checksum of what arrived: the two's
    // complement of the sum of LL, address, type and data. Records longer than
    // 17 bytes lose their tail on the way, so their checksum cannot match the
    // file's and the tool sees a write error instead of a silent gap.
    const std::size_t ll = frame[1];
    const std::size_t received = std::min(ll, kMaxFrameData);
    if (received < ll) ++recordsTruncated_;
    const std::uint32_t address = (std::uint32_t{frame[2]} << 8) | frame[3];
    unsigned sum = 0;
    for (std::size_t i = 1; i < kRecordHeader + received; ++i) sum += frame[i];
    if (frame[4] == kDataRecord) {
        for (std::size_t i = 0; i < received; ++i) flash_[(address + i) & 0xFFFF] = frame[kRecordHeader + i];
        ++recordsWritten_;
    }
    return std::vector<std::uint8_t>{static_cast<std::uint8_t>((0x100 - (sum & 0xFF)) & 0xFF)};
}

BootReply Bootloader::end(const std::uint8_t* payload, std::size_t length) {
    const auto& marker = build::kBootEndMarker;
    if (!active_ || length < marker.size() || !std::equal(marker.begin(), marker.end(), payload)) return std::nullopt;
    checked_ = maskAgreed_ && framesRejected_ == 0 && recordsTruncated_ == 0;
    active_ = false;
    maskAgreed_ = false;
    return std::vector<std::uint8_t>{kEndAck};
}

}  // namespace servoprog::sim
