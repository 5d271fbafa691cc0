/*
 * Runs one station per free adapter, each on its own thread. The adapters are listed once. Each
 * free one gets a Slot; the others are reported on stderr and skipped. The listing is then
 * released and one thread per slot runs runOne. runOne connects a session bound to that adapter
 * alone and runs a Station that shares the servo numbers and the prefixed stdout and stderr sinks.
 * Connect failures and lost adapters only mark their slot lost. Any other error is kept in the
 * slot and stops every station. After all joins, the first such error is rethrown, or else the
 * slots' counts are summed.
 */
#include "cli/StationSet.h"

#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/link/PresenceTracker.h"
#include "core/text/Printable.h"
#include "devices/DeviceFactory.h"

namespace servoprog::cli {
namespace {

// A serial number or path longer than a USB string descriptor is cut there.
constexpr std::size_t kMaxLabel = 126;

std::string prefixFor(const link::DeviceInfo& adapter) {
    const std::string label = adapterLabel(adapter);
    // A label longer than 126 characters keeps its first 126 and gains "...", then goes through
    // text::printable before it is bracketed.
    return "[" + text::printable(label.size() <= kMaxLabel ? label : label.substr(0, kMaxLabel) + "...") + "]";
}

struct Slot {
    link::DeviceInfo adapter;
    StationResult result{};
    bool lost = false;
    std::optional<CliExit> error{};  // a failure that is not about the adapter
};

// One station, from connecting to its last servo; never throws.
void runOne(Slot& slot, GlobalOptions globals, const StationOptions& options, ServoNumbers& numbers,
            SharedLines& status, SharedLines& results) {
    const LineSink statusLines = status.sink(prefixFor(slot.adapter));
    try {
        // Narrows the device URI to this adapter's key, so this session opens only its own
        // adapter.
        globals.deviceUri = devices::uriForAdapter(globals.deviceUri, slot.adapter.key);
        CliSession session(globals, statusLines);
        try {
            // A failed connect counts as an adapter problem: the slot is marked lost and the other
            // stations are not stopped.
            session.connectAdapter();
        } catch (const CliExit& e) {
            statusLines(std::string("Error: ") + e.what());
            slot.lost = true;
            return;
        }
        // alone is false because numbers is shared, so this station cannot tell which number its
        // next servo gets.
        slot.result = Station(session, options, numbers, results.sink(prefixFor(slot.adapter)), false).run();
        if (slot.result.adapterLost) {
            statusLines("Error: the adapter went away");
            slot.lost = true;
        }
    } catch (const CliExit& e) {
        slot.error = e;
    } catch (const std::exception& e) {
        slot.error = CliExit(kExitFailed, e.what());
    }
    if (slot.error) {
        // An error with an empty message writes no line but still stops the run.
        if (slot.error->what()[0] != '\0') statusLines(std::string("Error: ") + slot.error->what());
        Station::interrupted = 1;  // the run cannot go on as asked: the other stations stop too
    }
}

}  // namespace

StationSetResult runStationPerAdapter(const GlobalOptions& globals, const StationOptions& options,
                                      ServoNumbers& numbers) {
    SharedLines status(stderr), results(stdout);
    std::vector<Slot> slots;
    bool anyInUse = false;
    std::string absent;
    {
        // Scoped so that the listing is destroyed at the closing brace, before any station opens
        // its adapter.
        const auto devices = openDevices(globals);
        absent = devices->choice().absentText();
        for (auto& sighting : devices->sightAdapters()) {
            if (sighting.access == link::AdapterSighting::Access::Free) {
                slots.push_back({std::move(sighting.info)});
                continue;
            }
            anyInUse = anyInUse || sighting.access == link::AdapterSighting::Access::InUse;
            if (!globals.quiet) {
                const bool inUse = sighting.access == link::AdapterSighting::Access::InUse;
                status.write(prefixFor(sighting.info) + " " +
                             (inUse ? "in use by another program: no station for it"
                                    : "this user may not open it: no station for it"));
            }
        }
    }  // the listing lets go of the bus before the stations take their adapters
    // With no free adapter, the in-use message is chosen if any adapter was in use, else the
    // listing's absent text.
    if (slots.empty()) throw CliExit(kExitNoAdapter, anyInUse ? link::kAdapterInUseMessage : absent);

    std::vector<std::thread> threads;
    threads.reserve(slots.size());
    // Slots are passed by reference because the vector is not resized after this point; globals is
    // copied per thread, since runOne rewrites its deviceUri.
    for (auto& slot : slots)
        threads.emplace_back(runOne, std::ref(slot), globals, std::cref(options), std::ref(numbers), std::ref(status),
                             std::ref(results));
    // Every thread is joined before any slot is read, so the slots need no lock.
    for (auto& thread : threads) thread.join();

    StationSetResult set;
    set.stations = static_cast<unsigned>(slots.size());
    for (const auto& slot : slots) {
        // The first slot in listing order that holds an error decides the exit; only its status is
        // rethrown, because its message was already printed with its adapter prefix.
        if (slot.error) throw CliExit(slot.error->status);  // its line has been written, with its adapter
        set.total.programmed += slot.result.programmed;
        set.total.passed += slot.result.passed;
        set.total.failed += slot.result.failed;
        if (slot.lost) ++set.adaptersLost;
    }
    return set;
}

}  // namespace servoprog::cli
