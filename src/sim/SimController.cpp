/*
 * Runs simulated adapters inside the process as a device controller, each held by a slot that owns
 * one SimulatedAdapter and remembers what the listener was last told. pump() compares each slot's
 * visibility and generation with that record and tells the listener of arrivals and unplugs.
 * checkOutById and checkOutByKey hand out Device objects, kept in checkedOut_ until release(). A
 * Device keeps the adapter's generation from checkout, so once the adapter is unplugged it stops
 * working for good, even after a replug, and the slot counts as free again. Each write becomes an
 * immediate exchange whose outcome waits in a queue for the next read.
 */
#include "sim/SimController.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace servoprog::sim {

// A checked-out simulated adapter. Replies wait in a queue like input reports
// in the HID driver; a request that got no reply queues a failed read, so
// replies stay paired with requests.
class SimController::Device final : public link::HidDevice {
public:
    // The generation and the device info are captured once, at checkout; later plugs or option
    // changes do not update them.
    Device(SimController& owner, std::size_t index)
        : owner_(owner), index_(index), generation_(owner.adapter(index).generation()), info_(owner.infoOf(index)) {}

    bool writeReport(const link::Report& report) override {
        // A stale device queues nothing, so the caller sees the write fail and no read is left
        // waiting for it.
        if (!owner_.alive(index_, generation_)) return false;
        auto result = owner_.adapter(index_).exchange(report);
        using Outcome = SimulatedAdapter::Outcome;
        switch (result.outcome) {
            // A failed write queues nothing, because the request counts as never sent and no read
            // should pair with it.
            case Outcome::WriteFailed: return false;
            case Outcome::Replied: replies_.push_back({result.reply, false}); break;
            case Outcome::Silent: replies_.push_back({std::nullopt, true}); break;
            case Outcome::ReadFailed:
            // Both outcomes queue an empty entry, so the read that matches this request fails
            // instead of taking the next request's reply.
            case Outcome::Unplugged: replies_.push_back({std::nullopt, false}); break;
        }
        return true;
    }

    bool readReport(link::Report& report) override {
        if (replies_.empty()) return false;  // nothing will come: zero latency, so the wait is over at once
        auto next = replies_.front();
        replies_.pop_front();
        // A silent entry first holds the reader, then fails, because its reply is empty.
        if (next.silent) waitInVain();
        if (!next.reply) return false;
        report = *next.reply;
        return true;
    }

    const link::DeviceInfo& info() const override { return info_; }
    std::size_t index() const { return index_; }
    unsigned generation() const { return generation_; }

private:
    struct Pending {
        std::optional<link::Report> reply;
        bool silent;  // the device ignored the request: the read waits in vain
    };

    // The silent-wait option: hold the reader as a transport's timeout would,
    // unless the adapter goes away first.
    void waitInVain() const {
        using namespace std::chrono;
        // With silentWaitMs 0 the deadline is already reached, so the loop ends on its first check
        // and the read fails at once.
        const auto deadline = steady_clock::now() + milliseconds(owner_.adapter(index_).options().silentWaitMs);
        // Sleeping in 5 ms slices lets an unplug from another thread end the wait within about one
        // slice. For example, silentWaitMs 12 sleeps 5, 5 and then 2 ms.
        constexpr auto kSlice = milliseconds(5);
        while (owner_.alive(index_, generation_)) {
            const auto left = deadline - steady_clock::now();
            if (left <= steady_clock::duration::zero()) break;
            std::this_thread::sleep_for(std::min<steady_clock::duration>(left, kSlice));
        }
    }

    SimController& owner_;
    std::size_t index_;
    unsigned generation_;
    link::DeviceInfo info_;
    std::deque<Pending> replies_;
};

SimController::SimController(const SimOptions& options) {
    // At least one adapter is created, even when options.adapters is 0. All adapters share the
    // same options, so only the index makes their keys and serial numbers differ.
    for (unsigned i = 0; i < std::max(options.adapters, 1u); ++i) addAdapter(options, true);
}

SimController::~SimController() = default;

std::size_t SimController::addAdapter(const SimOptions& options, bool plugged) {
    Slot slot;
    slot.adapter = std::make_unique<SimulatedAdapter>(options);
    // An adapter added unplugged is not visible, so pump() reports nothing for it until
    // plugAdapter().
    if (!plugged) slot.adapter->unplug();
    slots_.push_back(std::move(slot));
    return slots_.size() - 1;
}

SimulatedAdapter& SimController::adapter(std::size_t index) {
    // Throws for an index past the last slot, for example adapter(1) when only one adapter exists.
    if (index >= slots_.size()) throw std::out_of_range("no simulated adapter " + std::to_string(index));
    return *slots_[index].adapter;
}

void SimController::plugAdapter(std::size_t index) { adapter(index).plug(); }

void SimController::unplugAdapter(std::size_t index) { adapter(index).unplug(); }

bool SimController::alive(std::size_t index, unsigned generation) const {
    const auto& a = *slots_[index].adapter;
    // Both parts are needed: a replugged adapter is plugged but has a newer generation, so a
    // device checked out before the unplug stays dead.
    return a.plugged() && a.generation() == generation;
}

bool SimController::isCheckedOut(std::size_t index) const {
    // Devices whose adapter went away since checkout are skipped. The adapter can then be checked
    // out again while the stale Device still sits in checkedOut_ until release().
    return std::any_of(checkedOut_.begin(), checkedOut_.end(), [&](const auto& d) {
        return d->index() == index && alive(index, d->generation());
    });
}

// For index 1 this gives the key "sim:1" and the serial number "SIM2", with the IDs and product
// taken from that adapter's options.
link::DeviceInfo SimController::infoOf(std::size_t index) const {
    const auto& a = *slots_[index].adapter;
    return {"sim:" + std::to_string(index), a.options().vendorId, a.options().productId, a.model().product(),
            "SIM" + std::to_string(index + 1)};
}

bool SimController::visible(std::size_t index) const {
    return slots_[index].adapter->plugged() && choice().admits(infoOf(index));
}

void SimController::pump() {
    // Collect first: a listener may check out or release devices while it is told.
    std::vector<std::pair<bool, std::size_t>> changes;  // (arrived, index)
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        auto& slot = slots_[i];
        const bool present = visible(i);
        // A slot reported under an older generation is first reported as unplugged. If it is
        // present again, it is reported as arrived in the same pump. So an unplug and replug
        // between two pumps reaches the listener as an unplug followed by an arrival.
        if (slot.reported && (!present || slot.reportedGeneration != slot.adapter->generation())) {
            slot.reported = false;
            changes.emplace_back(false, i);
        }
        if (present && !slot.reported) {
            slot.reported = true;
            slot.reportedGeneration = slot.adapter->generation();
            changes.emplace_back(true, i);
        }
    }
    for (auto [arrived, index] : changes) {
        // Without a listener the slots are still marked as reported, so a listener attached later
        // hears nothing of these changes.
        if (listener() == nullptr) continue;
        const auto info = infoOf(index);
        if (arrived)
            listener()->deviceArrived(info);
        else
            listener()->deviceUnplugged(info);
    }
}

link::HidDevice* SimController::checkOutById(std::uint16_t vendorId, std::uint16_t productId) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const auto& a = *slots_[i].adapter;
        // Takes the lowest-indexed visible, free adapter with matching IDs, or returns nullptr if
        // there is none.
        if (!visible(i) || a.options().vendorId != vendorId || a.options().productId != productId) continue;
        if (isCheckedOut(i)) continue;
        checkedOut_.push_back(std::make_unique<Device>(*this, i));
        return checkedOut_.back().get();
    }
    return nullptr;
}

link::HidDevice* SimController::checkOutByKey(const std::string& key) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (!visible(i) || infoOf(i).key != key || isCheckedOut(i)) continue;
        checkedOut_.push_back(std::make_unique<Device>(*this, i));
        return checkedOut_.back().get();
    }
    return nullptr;
}

std::vector<link::AdapterSighting> SimController::sightAdapters() {
    std::vector<link::AdapterSighting> sighted;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const auto info = infoOf(i);
        // Only devices with the standard adapter IDs are sighted, so a device added with other IDs
        // is left out. A checked-out adapter is still listed, marked InUse.
        if (!visible(i) || info.vendorId != link::kAdapterVendorId || info.productId != link::kAdapterProductId) continue;
        sighted.push_back({info, isCheckedOut(i) ? link::AdapterSighting::Access::InUse : link::AdapterSighting::Access::Free});
    }
    return sighted;
}

void SimController::release(link::HidDevice* device) {
    // A pointer that was never checked out erases nothing. Erasing destroys the Device along with
    // any replies still queued in it.
    std::erase_if(checkedOut_, [device](const auto& d) { return d.get() == device; });
}

}  // namespace servoprog::sim
