// A DeviceModel as it sits on the USB bus: plugged in or not, with a record of
// every report that crossed and faults that tests can arm. Both the in-process
// controller and servosim drive the model through this class.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "core/link/Report.h"
#include "sim/DeviceModel.h"
#include "sim/SimOptions.h"

namespace servoprog::sim {

enum class Direction { Out, In };  // Out: tool to device; In: device to tool

struct LoggedReport {
    Direction direction;
    link::Report bytes;
    std::chrono::steady_clock::time_point at;
};

enum class FaultKind {
    FailWrite,  // the HID layer rejects the request; the device sees nothing
    FailRead,   // the device handles the request but reading the reply fails
    Unplug,     // the adapter goes away as this request arrives; no reply
    Silence,    // the device ignores the request; the read waits in vain
};

class SimulatedAdapter {
public:
    explicit SimulatedAdapter(const SimOptions& options = {});

    DeviceModel& model() { return model_; }
    const DeviceModel& model() const { return model_; }
    const SimOptions& options() const { return options_; }

    // Plugging and unplugging may come from another thread than the exchanges
    // (a test pulls the adapter out while a read waits in vain).
    bool plugged() const { return plugged_; }
    void plug() { plugged_ = true; }
    void unplug() {
        if (plugged_.exchange(false)) ++generation_;
    }
    // Counts unplugs, so a controller can tell a replugged adapter from the old one.
    unsigned generation() const { return generation_; }

    // Faults. `k` counts requests from 1, failed writes included.
    void faultAt(unsigned k, FaultKind kind) { faultsAt_[k] = kind; }
    // Overrides the status or error byte of one reply, or of every reply to a command.
    void replyStatusAt(unsigned k, std::uint8_t status) { statusAt_[k] = status; }
    void replyErrorAt(unsigned k, std::uint8_t error) { errorAt_[k] = error; }
    void replyStatusFor(std::uint8_t command, std::uint8_t status) { statusFor_[command] = status; }
    void replyErrorFor(std::uint8_t command, std::uint8_t error) { errorFor_[command] = error; }
    // Puts `bytes` at the start of reply k's payload (a device answering wrongly).
    void replyPayloadAt(unsigned k, std::vector<std::uint8_t> bytes) { payloadAt_[k] = std::move(bytes); }
    void clearFaults();

    enum class Outcome { Replied, Silent, WriteFailed, ReadFailed, Unplugged };
    struct Exchange {
        Outcome outcome;
        link::Report reply{};  // valid when outcome is Replied
    };
    // One request. An unplugged adapter fails the write. A report without the
    // adapter's report ID is ignored, as the adapter itself does: it is neither
    // counted nor logged, reaches no servo and gets no reply (Silent).
    Exchange exchange(const link::Report& request);
    unsigned foreignReports() const { return foreignReports_; }

    unsigned exchangeCount() const { return count_; }
    const std::vector<LoggedReport>& log() const { return log_; }
    std::vector<link::Report> requests() const;  // the output reports of the log, in order
    std::vector<link::Report> replies() const;   // the input reports of the log, in order
    std::vector<std::uint8_t> requestCommands() const;  // the command byte of each request, in order
    std::size_t countRequests(std::uint8_t command) const;
    void clearLog() { log_.clear(); }

private:
    void record(Direction d, const link::Report& r);

    SimOptions options_;
    DeviceModel model_;
    std::atomic<bool> plugged_ = true;
    std::atomic<unsigned> generation_ = 0;
    unsigned count_ = 0;
    unsigned foreignReports_ = 0;
    std::map<unsigned, FaultKind> faultsAt_;
    std::map<unsigned, std::uint8_t> statusAt_, errorAt_;
    std::map<std::uint8_t, std::uint8_t> statusFor_, errorFor_;
    std::map<unsigned, std::vector<std::uint8_t>> payloadAt_;
    std::vector<LoggedReport> log_;
};

}  // namespace servoprog::sim
