// The "sim" device controller: simulated adapters inside the process, with no
// latency. One adapter (or as many as the options' `adapters`) is on the bus
// from the start and is reported as an arrival by the first pump(); adapter i
// has the key "sim:i" and the serial number "SIM<i+1>", and a choice
// (path=sim:1, serial=SIM2) leaves the others out; tests can plug and unplug adapters, add more
// devices (a second adapter, a device with other IDs) and reach each model.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "core/link/Transport.h"
#include "sim/SimulatedAdapter.h"

namespace servoprog::sim {

class SimController final : public link::DeviceController {
public:
    explicit SimController(const SimOptions& options = {});
    ~SimController() override;

    void pump() override;
    link::HidDevice* checkOutById(std::uint16_t vendorId, std::uint16_t productId) override;
    void release(link::HidDevice* device) override;
    std::vector<link::AdapterSighting> sightAdapters() override;
    link::HidDevice* checkOutByKey(const std::string& key) override;
    unsigned pumpIntervalMs() const override { return 50; }

    // Adds a device to the bus; returns its index. The first adapter is index 0.
    std::size_t addAdapter(const SimOptions& options, bool plugged = true);
    std::size_t adapterCount() const { return slots_.size(); }
    SimulatedAdapter& adapter(std::size_t index = 0);
    DeviceModel& model(std::size_t index = 0) { return adapter(index).model(); }

    // USB plug and unplug; the listener hears of it on the next pump().
    void plugAdapter(std::size_t index = 0);
    void unplugAdapter(std::size_t index = 0);
    bool isCheckedOut(std::size_t index = 0) const;
    // What the listener is told of adapter `index` when it arrives.
    link::DeviceInfo infoOf(std::size_t index) const;

private:
    class Device;
    struct Slot {
        std::unique_ptr<SimulatedAdapter> adapter;
        bool reported = false;    // the listener was told of an arrival and no unplug since
        unsigned reportedGeneration = 0;
    };
    bool alive(std::size_t index, unsigned generation) const;
    // Adapter `index` is on the bus and the choice admits it.
    bool visible(std::size_t index) const;

    std::vector<Slot> slots_;
    std::vector<std::unique_ptr<Device>> checkedOut_;
};

}  // namespace servoprog::sim
