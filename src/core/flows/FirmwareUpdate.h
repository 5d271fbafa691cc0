// The UPF command: replaces the servo's firmware through its bootloader.
//
// Boot mode is entered with the version request, the user picks a firmware
// file, the file is decoded and checked, a mask is agreed in a handshake, the
// file is checked against the module in the adapter (asking the user when the
// module cannot be told), and the erase lines and data records go out as
// masked 22-byte frames, each acknowledged. The first failure ends the
// update. The status log tells the user how it ended; the returned outcome
// tells the caller.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/firmware/BootFrames.h"
#include "core/firmware/FirmwareDecoder.h"
#include "core/firmware/FirmwareKey.h"
#include "core/flows/UpdateOutcome.h"
#include "core/link/Clock.h"
#include "core/flows/FlowContext.h"
#include "core/flows/PollState.h"
#include "core/link/LinkState.h"
#include "core/link/ReportExchange.h"
#include "core/view/View.h"

namespace servoprog::firmware {
struct FirmwareCheck;
}

namespace servoprog::flows {

class ServoCommands;

// The pause the bootloader needs between its version request and the reply.
inline constexpr unsigned kBootVersionPauseMs = 5;
inline constexpr int kBootVersionReplySize = 6;  // "V", three version characters, module id
inline constexpr char kBootVersionMark = 'V';
// Adapters whose product string holds this need mode 0 for the update when
// the servo is not recognised.
inline constexpr const char* kModeSwitchProductMark = "1.2";

class FirmwareUpdate {
public:
    FirmwareUpdate(FlowContext& c, ServoCommands& commands, const firmware::FirmwareKey& key);
    ~FirmwareUpdate();
    FirmwareUpdate(const FirmwareUpdate&) = delete;
    FirmwareUpdate& operator=(const FirmwareUpdate&) = delete;

    // One whole update. Ok only when "Success Update!" has been written.
    UpdateOutcome updateFirmware();

    // Tests and benchmarks: the random source of the challenge and the frame
    // fill (nullptr = the own one, seeded from std::random_device), the
    // folder under which the private decoding folder is made (empty = the
    // user's temporary directory), and the decryption step (empty = the
    // cipher component).
    void setRandomSource(firmware::RandomSource* random) { random_ = random ? random : &ownRandom_; }
    void setTempParent(std::filesystem::path parent) { tempParent_ = std::move(parent); }
    void setDecryptor(firmware::Decryptor decrypt) { decrypt_ = std::move(decrypt); }

    // Kept from the last update that got that far.
    const firmware::Frame& updateMask() const { return updateMask_; }
    const std::array<std::uint8_t, 2>& bootModuleId() const { return bootModuleId_; }

private:
    // The steps give the exit that ends the update, or nullopt to go on.
    using Exit = std::optional<UpdateOutcome>;

    void leaveBootMode();
    UpdateOutcome abortExit(UpdateOutcome outcome);
    UpdateOutcome successExit();
    UpdateOutcome failAndLeave(const std::string& line, UpdateOutcome outcome);
    void setAdapterMode(std::uint8_t mode);
    Exit enterBootMode();
    Exit handshake();
    Exit identificationRefused(const std::string& line);
    Exit moduleRefused(const std::string& firmwareName);
    Exit transfer(const std::vector<std::string>& lines, const firmware::FirmwareCheck& check);
    bool sendFrame(const firmware::Frame& frame, std::uint8_t& ack);
    void showProgress(std::size_t line, std::size_t count);
    void log(const std::string& line) { view_.logAppend(line); }

    link::LinkState& link_;
    PollState& poll_;
    link::ReportExchange& exchange_;
    link::Clock& clock_;
    View& view_;
    ServoCommands& commands_;
    const firmware::FirmwareKey& key_;
    firmware::SeededRandom ownRandom_;
    firmware::RandomSource* random_ = &ownRandom_;
    std::filesystem::path tempParent_;
    firmware::Decryptor decrypt_;

    firmware::Frame updateMask_{};
    std::array<std::uint8_t, 2> bootModuleId_{};
    bool adapterModeSwitched_ = false;
    std::string lastProgress_;
};

}  // namespace servoprog::flows
