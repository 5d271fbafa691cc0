/*
 * Carries each request through the simulated adapter. A request with the adapter's report ID is
 * numbered, checked against the armed faults, logged and handed to the DeviceModel. Its reply is
 * then patched by the per-command and per-request overrides before it is logged and returned. The
 * log keeps requests and replies in order with timestamps, and the query methods filter it by
 * direction.
 */
#include "sim/SimulatedAdapter.h"

#include <algorithm>

namespace servoprog::sim {

// The adapter keeps its own copy of the options, and the model is built from the same options.
SimulatedAdapter::SimulatedAdapter(const SimOptions& options) : options_(options), model_(options) {}

void SimulatedAdapter::clearFaults() {
    faultsAt_.clear();
    statusAt_.clear();
    errorAt_.clear();
    statusFor_.clear();
    errorFor_.clear();
    payloadAt_.clear();
    // The command-line faults are cleared as well. The plug state, the request count and the log
    // stay as they are.
    options_.unplugAfter = options_.silentAfter = 0;
}

void SimulatedAdapter::record(Direction d, const link::Report& r) {
    log_.push_back({d, r, std::chrono::steady_clock::now()});
}

SimulatedAdapter::Exchange SimulatedAdapter::exchange(const link::Report& request) {
    if (!plugged_) return {Outcome::WriteFailed};
    if (request[0] != link::kReportId) {
        ++foreignReports_;
        return {Outcome::Silent};
    }
    // Pre-increment makes the first request k = 1. A FailWrite is checked after this, so failed
    // writes still use up a number.
    const unsigned k = ++count_;

    std::optional<FaultKind> fault;
    if (auto it = faultsAt_.find(k); it != faultsAt_.end()) fault = it->second;
    // silentAfter overrides any fault armed for the same k. With silentAfter = 3, request 4 and
    // every later one is silent.
    if (options_.silentAfter != 0 && k > options_.silentAfter) fault = FaultKind::Silence;

    // A failed write returns before logging, so it appears in neither the log nor requests().
    if (fault == FaultKind::FailWrite) return {Outcome::WriteFailed};
    record(Direction::Out, request);
    // The request is logged and the model never sees it. unplug() bumps the generation, which ends
    // any checked-out device.
    if (fault == FaultKind::Unplug) {
        unplug();
        return {Outcome::Unplugged};
    }
    if (fault == FaultKind::Silence) return {Outcome::Silent};

    auto reply = model_.handle(request);
    // The model has already handled this request, and its reply is still returned below. Only
    // requests after this one fail, because the adapter is now unplugged.
    if (options_.unplugAfter != 0 && k == options_.unplugAfter) unplug();
    // The model's state has changed, but the reply is neither patched nor logged.
    if (fault == FaultKind::FailRead) return {Outcome::ReadFailed};
    if (!reply) return {Outcome::Silent};

    const std::uint8_t command = request[1];
    // Per-command overrides come first, so an override armed for this request number wins over a
    // command-wide one.
    if (auto it = statusFor_.find(command); it != statusFor_.end()) (*reply)[link::reply::kStatus] = it->second;
    if (auto it = errorFor_.find(command); it != errorFor_.end()) (*reply)[link::reply::kError] = it->second;
    if (auto it = statusAt_.find(k); it != statusAt_.end()) (*reply)[link::reply::kStatus] = it->second;
    if (auto it = errorAt_.find(k); it != errorAt_.end()) (*reply)[link::reply::kError] = it->second;
    if (auto it = payloadAt_.find(k); it != payloadAt_.end()) {
        // Payload bytes beyond kMaxChunk are dropped, and the rest of the payload keeps the
        // model's bytes.
        const auto n = std::min(it->second.size(), link::kMaxChunk);
        std::copy_n(it->second.begin(), n, reply->begin() + link::reply::kPayload);
    }
    record(Direction::In, *reply);
    return {Outcome::Replied, *reply};
}

std::vector<link::Report> SimulatedAdapter::requests() const {
    std::vector<link::Report> out;
    for (const auto& e : log_)
        if (e.direction == Direction::Out) out.push_back(e.bytes);
    return out;
}

std::vector<std::uint8_t> SimulatedAdapter::requestCommands() const {
    std::vector<std::uint8_t> out;
    for (const auto& e : log_)
        if (e.direction == Direction::Out) out.push_back(e.bytes[1]);
    return out;
}

std::size_t SimulatedAdapter::countRequests(std::uint8_t command) const {
    const auto codes = requestCommands();
    return static_cast<std::size_t>(std::count(codes.begin(), codes.end(), command));
}

std::vector<link::Report> SimulatedAdapter::replies() const {
    std::vector<link::Report> out;
    for (const auto& e : log_)
        if (e.direction == Direction::In) out.push_back(e.bytes);
    return out;
}

}  // namespace servoprog::sim
