// The servo's bootloader as the adapter relays it: a version request with a
// fixed payload opens boot mode, a challenge agrees a 22-byte mask, masked
// 22-byte frames erase flash or write one Intel HEX data record each, and an
// end request carrying the end marker closes boot mode.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace servoprog::sim {

inline constexpr std::size_t kFrameSize = 22;
using Frame = std::array<std::uint8_t, kFrameSize>;

// Bytes the bootloader puts in its reply payload; nullopt = it refuses (status 0).
using BootReply = std::optional<std::vector<std::uint8_t>>;

class Bootloader {
public:
    Bootloader(std::string version, std::array<std::uint8_t, 2> moduleId,
               std::optional<Frame> challengeReply, std::uint32_t seed);

    // `payload` is what followed the raw request's length byte, `length` bytes.
    BootReply version(const std::uint8_t* payload, std::size_t length);
    BootReply challenge(const std::uint8_t* payload, std::size_t length);
    BootReply record(const std::uint8_t* payload, std::size_t length);
    BootReply end(const std::uint8_t* payload, std::size_t length);

    bool active() const { return active_; }
    // Drops out of boot mode without an end request (the servo was unplugged).
    void reset() { active_ = false; maskAgreed_ = false; }

    void setChallengeReply(std::optional<Frame> reply) { challengeReply_ = reply; }

    // What arrived during the last boot session (cleared when boot mode is entered).
    const std::map<std::uint32_t, std::uint8_t>& flash() const { return flash_; }
    const std::vector<std::array<std::uint8_t, 2>>& erases() const { return erases_; }
    const Frame& mask() const { return mask_; }
    unsigned recordsWritten() const { return recordsWritten_; }
    unsigned framesRejected() const { return framesRejected_; }
    unsigned recordsTruncated() const { return recordsTruncated_; }
    // The session closed with the end marker after a mask was agreed, and
    // every frame was accepted whole: the new firmware is taken as good.
    bool checked() const { return checked_; }

private:
    std::string version_;
    std::array<std::uint8_t, 2> moduleId_;
    std::optional<Frame> challengeReply_;
    std::mt19937 random_;

    bool active_ = false;
    bool maskAgreed_ = false;
    bool checked_ = false;
    Frame mask_{};
    std::map<std::uint32_t, std::uint8_t> flash_;
    std::vector<std::array<std::uint8_t, 2>> erases_;
    unsigned recordsWritten_ = 0;
    unsigned framesRejected_ = 0;
    unsigned recordsTruncated_ = 0;
};

}  // namespace servoprog::sim
