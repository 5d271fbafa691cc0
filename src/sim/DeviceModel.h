// A programming adapter with a servo in it, as seen from the USB side: one
// 64-byte output report in, at most one 64-byte input report out. This is a
// model of the device written from its protocol, independent of the tool's
// own encoders, so tests of the tool check it against something else.
//
// Adapter: a 32-byte state whose first byte is the mode. 0x91 reads it, 0x90
// sets the mode from the request's byte 2 (the address high byte of a block
// write, or the raw three-byte form the firmware update uses). Servo commands
// (0x8A identity, 0xCD/0xCB parameter block, 0x5A defaults) are served only in
// mode 6; in any other mode they fail with status 0.
// Servo: model 850, 855, 760 or none, a 95-byte parameter block, and a
// bootloader (0x80..0x83) that takes over while the servo is in boot mode.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/link/Report.h"
#include "sim/Bootloader.h"
#include "sim/FactoryBlocks.h"
#include "sim/SimOptions.h"

namespace servoprog::sim {

using AdapterState = std::array<std::uint8_t, link::kAdapterStateSize>;

inline constexpr std::uint8_t kReplyOk = 1;
inline constexpr std::uint8_t kReplyFailed = 0;
inline constexpr std::uint8_t kDefaultsDone = 0xAA;

class DeviceModel {
public:
    explicit DeviceModel(const SimOptions& options = {});

    // Handles one output report. nullopt = the device sends nothing back.
    std::optional<link::Report> handle(const link::Report& request);

    // Adapter.
    const std::string& product() const { return product_; }
    void setProduct(std::string product) { product_ = std::move(product); }
    std::uint8_t adapterMode() const { return state_[0]; }
    void setAdapterMode(std::uint8_t mode) { state_[0] = mode; }
    const AdapterState& adapterState() const { return state_; }

    // Servo. Plugging a servo gives it its factory block and firmware.
    ServoKind servo() const { return servo_; }
    void plugServo(ServoKind kind);
    void unplugServo() { plugServo(ServoKind::None); }
    ParameterBlock& parameterBlock() { return block_; }
    const ParameterBlock& parameterBlock() const { return block_; }
    ParameterBlock factoryDefaults() const { return factoryBlock(servo_, name_, date_); }
    void setFirmware(const std::array<std::uint8_t, 3>& version) { firmware_ = version; }
    // Every byte a 0xCB write stores goes through this filter (offset, value) -> stored value.
    // Empty = stored as sent. For tests of verify-after-write.
    void setStoreFilter(std::function<std::uint8_t(std::size_t, std::uint8_t)> filter) { storeFilter_ = std::move(filter); }
    void setNoServoReply(NoServoReply reply) { noServo_ = reply; }

    Bootloader& bootloader() { return bootloader_; }
    const Bootloader& bootloader() const { return bootloader_; }
    bool inBootMode() const { return bootloader_.active(); }

    unsigned blockWrites() const { return blockWrites_; }
    unsigned defaultsRestored() const { return defaultsRestored_; }

private:
    struct Reply {
        std::uint8_t status = kReplyOk;
        std::uint8_t error = 0;
        std::vector<std::uint8_t> payload;
    };
    using Handler = std::optional<Reply> (DeviceModel::*)(const link::Report&);
    struct Command {
        std::uint8_t code;
        Handler handler;
        bool needsServoMode;  // served only in adapter mode 6 by a servo out of boot mode
    };
    static const Command kCommands[];

    std::optional<Reply> identify(const link::Report& r);
    std::optional<Reply> readParams(const link::Report& r);
    std::optional<Reply> writeParams(const link::Report& r);
    std::optional<Reply> defaults(const link::Report& r);
    std::optional<Reply> readAdapter(const link::Report& r);
    std::optional<Reply> setMode(const link::Report& r);
    std::optional<Reply> bootVersion(const link::Report& r);
    std::optional<Reply> bootChallenge(const link::Report& r);
    std::optional<Reply> bootRecord(const link::Report& r);
    std::optional<Reply> bootEnd(const link::Report& r);
    std::optional<Reply> boot(const link::Report& r, BootReply (Bootloader::*step)(const std::uint8_t*, std::size_t));

    std::string product_;
    AdapterState state_{};
    ServoKind servo_;
    std::optional<std::string> name_;
    std::array<std::uint8_t, 3> date_;
    std::array<std::uint8_t, 3> firmware_;
    std::array<std::uint8_t, 3> configuredFirmware_;
    ParameterBlock block_{};
    std::function<std::uint8_t(std::size_t, std::uint8_t)> storeFilter_;
    NoServoReply noServo_;
    Bootloader bootloader_;
    unsigned blockWrites_ = 0;
    unsigned defaultsRestored_ = 0;
};

}  // namespace servoprog::sim
