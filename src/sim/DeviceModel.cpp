/*
 * handle looks up the request's byte 1 in kCommands and calls the member handler through its
 * pointer. It refuses servo commands unless the adapter is in the servo mode and the bootloader is
 * idle. Each handler returns a Reply, which handle packs into a zeroed report as report id,
 * status, error and up to kMaxChunk payload bytes. Block commands decode address and length with
 * blockRequest and check them with fits, while boot commands pass the raw payload to the
 * Bootloader through boot. plugServo resets firmware, parameter block and boot session together.
 */
#include "sim/DeviceModel.h"

#include <algorithm>

namespace servoprog::sim {
namespace {

using link::Report;

struct BlockRequest {
    std::size_t address;
    std::size_t length;
    const std::uint8_t* payload;
};

BlockRequest blockRequest(const Report& r) {
    // Address is bytes 2 and 3, high byte first, and length is byte 4: bytes 0x00, 0x40, 0x10 ask
    // for 16 bytes at 64.
    return {std::size_t{r[2]} << 8 | r[3], r[4], r.data() + link::kBlockHeaderSize};
}

// A chunk the device accepts: 1 to 59 bytes, all inside a region of `size` bytes.
bool fits(const BlockRequest& b, std::size_t size) {
    // With the 95-byte parameter block, address 90 with length 5 fits (end 95) but length 6 does
    // not; length 0 always fails.
    return b.length >= 1 && b.length <= link::kMaxChunk && b.address + b.length <= size;
}

template <typename Bytes>
std::vector<std::uint8_t> slice(const Bytes& bytes, const BlockRequest& b) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(b.address),
            bytes.begin() + static_cast<std::ptrdiff_t>(b.address + b.length)};
}

}  // namespace

// Lookup takes the first entry with a matching code; true marks the four servo commands gated in
// handle.
const DeviceModel::Command DeviceModel::kCommands[] = {
    {link::kCmdIdentify, &DeviceModel::identify, true},
    {link::kCmdReadParams, &DeviceModel::readParams, true},
    {link::kCmdWriteParams, &DeviceModel::writeParams, true},
    {link::kCmdDefaults, &DeviceModel::defaults, true},
    {link::kCmdReadAdapter, &DeviceModel::readAdapter, false},
    {link::kCmdSetAdapterMode, &DeviceModel::setMode, false},
    {link::kCmdBootVersion, &DeviceModel::bootVersion, false},
    {link::kCmdBootChallenge, &DeviceModel::bootChallenge, false},
    {link::kCmdBootRecord, &DeviceModel::bootRecord, false},
    {link::kCmdBootEnd, &DeviceModel::bootEnd, false},
};

DeviceModel::DeviceModel(const SimOptions& o)
    : product_(o.product),
      servo_(o.servo),
      name_(o.name),
      date_(o.date),
      firmware_(o.firmware),
      configuredFirmware_(o.firmware),
      noServo_(o.noServo),
      bootloader_(o.bootVersion, o.moduleId, o.challengeReply, o.seed) {
    // Bytes 1..31 of the adapter state mean nothing to the tool; a pattern
    // shows whether it writes them back untouched.
    for (std::size_t i = 1; i < state_.size(); ++i) state_[i] = static_cast<std::uint8_t>(0x10 + i);
    state_[0] = o.adapterMode;
    block_ = o.block ? *o.block : factoryDefaults();
    if (o.flip) {
        const auto [offset, mask] = *o.flip;
        // The init-captures copy the two values. The filter XORs only the byte stored at that
        // offset, so a later read returns the changed byte.
        storeFilter_ = [offset = offset, mask = mask](std::size_t at, std::uint8_t v) {
            return at == offset ? static_cast<std::uint8_t>(v ^ mask) : v;
        };
    }
}

void DeviceModel::plugServo(ServoKind kind) {
    servo_ = kind;
    firmware_ = configuredFirmware_;
    block_ = factoryDefaults();
    // Ends any boot session without an end request, so checked() keeps its earlier value.
    bootloader_.reset();
}

std::optional<Report> DeviceModel::handle(const Report& request) {
    const auto* command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                       [&](const Command& c) { return c.code == request[1]; });
    std::optional<Reply> reply;
    if (command == std::end(kCommands)) {
        reply = Reply{kReplyFailed, 0, {}};
    } else if (command->needsServoMode && (adapterMode() != link::kAdapterModeServo || inBootMode())) {
        reply = Reply{kReplyFailed, 0, {}};
    } else {
        reply = (this->*command->handler)(request);
    }
    if (!reply) return std::nullopt;

    // Zero-initialised, so payload bytes past the reply stay 0.
    Report out{};
    out[0] = link::kReportId;
    out[link::reply::kStatus] = reply->status;
    out[link::reply::kError] = reply->error;
    const auto n = std::min(reply->payload.size(), link::kMaxChunk);
    std::copy_n(reply->payload.begin(), n, out.begin() + link::reply::kPayload);
    return out;
}

std::optional<DeviceModel::Reply> DeviceModel::identify(const Report& r) {
    const auto b = blockRequest(r);
    // The range check comes first, so a bad request fails even with no servo.
    if (!fits(b, link::kIdentitySize)) return Reply{kReplyFailed, 0, {}};
    if (servo_ == ServoKind::None) {
        // Model0 falls through and reports the model code of None, 0, with the current firmware.
        switch (noServo_) {
            case NoServoReply::Status0: return Reply{kReplyFailed, 0, {}};
            case NoServoReply::Error: return Reply{kReplyOk, 1, {}};
            case NoServoReply::Model0: break;
        }
    }
    const std::array<std::uint8_t, link::kIdentitySize> identity{identityModelCode(servo_), firmware_[0], firmware_[1],
                                                                 firmware_[2]};
    return Reply{kReplyOk, 0, slice(identity, b)};
}

std::optional<DeviceModel::Reply> DeviceModel::readParams(const Report& r) {
    const auto b = blockRequest(r);
    if (servo_ == ServoKind::None || !fits(b, block_.size())) return Reply{kReplyFailed, 0, {}};
    return Reply{kReplyOk, 0, slice(block_, b)};
}

std::optional<DeviceModel::Reply> DeviceModel::writeParams(const Report& r) {
    const auto b = blockRequest(r);
    if (servo_ == ServoKind::None || !fits(b, block_.size())) return Reply{kReplyFailed, 0, {}};
    for (std::size_t i = 0; i < b.length; ++i) {
        const auto at = b.address + i;
        block_[at] = storeFilter_ ? storeFilter_(at, b.payload[i]) : b.payload[i];
    }
    ++blockWrites_;
    return Reply{kReplyOk, 0, {}};
}

std::optional<DeviceModel::Reply> DeviceModel::defaults(const Report& r) {
    const auto b = blockRequest(r);
    // Only the length is checked; the address and payload are ignored, and the whole block returns
    // to the factory values of the current servo.
    if (servo_ == ServoKind::None || b.length < 1 || b.length > link::kMaxChunk) return Reply{kReplyFailed, 0, {}};
    block_ = factoryDefaults();
    ++defaultsRestored_;
    return Reply{kReplyOk, 0, {kDefaultsDone}};
}

std::optional<DeviceModel::Reply> DeviceModel::readAdapter(const Report& r) {
    const auto b = blockRequest(r);
    // Served in every adapter mode and without a servo.
    if (!fits(b, state_.size())) return Reply{kReplyFailed, 0, {}};
    return Reply{kReplyOk, 0, slice(state_, b)};
}

// The new mode is byte 2 in both forms: the address high byte of a block write
// (whose 32-byte payload, the state read before, is not stored) and the raw
// three-byte request of the firmware update.
std::optional<DeviceModel::Reply> DeviceModel::setMode(const Report& r) {
    // There is no length or range check, so any byte becomes the mode, and any mode but the servo
    // mode then blocks the servo commands.
    setAdapterMode(r[2]);
    return Reply{kReplyOk, 0, {}};
}

std::optional<DeviceModel::Reply> DeviceModel::boot(const Report& r,
                                                    BootReply (Bootloader::*step)(const std::uint8_t*, std::size_t)) {
    // Raw request: [4, cmd, length, payload...]; a length past the report is refused.
    const std::size_t length = r[2];
    // Byte 2 is the payload length; with no servo, every boot step fails with status 0.
    if (servo_ == ServoKind::None || length > link::kMaxRawPayload) return Reply{kReplyFailed, 0, {}};
    auto bytes = (bootloader_.*step)(r.data() + link::kRawHeaderSize, length);
    if (!bytes) return Reply{kReplyFailed, 0, {}};
    return Reply{kReplyOk, 0, std::move(*bytes)};
}

std::optional<DeviceModel::Reply> DeviceModel::bootVersion(const Report& r) { return boot(r, &Bootloader::version); }
std::optional<DeviceModel::Reply> DeviceModel::bootChallenge(const Report& r) { return boot(r, &Bootloader::challenge); }
std::optional<DeviceModel::Reply> DeviceModel::bootRecord(const Report& r) { return boot(r, &Bootloader::record); }
std::optional<DeviceModel::Reply> DeviceModel::bootEnd(const Report& r) { return boot(r, &Bootloader::end); }

}  // namespace servoprog::sim
