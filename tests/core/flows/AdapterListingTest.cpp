// Listing every adapter on the bus: the mode of each free one, read and
// nothing else; an adapter held elsewhere is named, not touched.
#include <gtest/gtest.h>

#include "core/flows/AdapterListing.h"
#include "core/link/Clock.h"
#include "sim/SimController.h"

using namespace servoprog;
using Access = link::AdapterSighting::Access;

namespace {

sim::SimOptions inMode(std::uint8_t mode) {
    sim::SimOptions o;
    o.adapterMode = mode;
    return o;
}

std::vector<std::uint8_t> commandsTo(sim::SimController& bus, std::size_t index) {
    std::vector<std::uint8_t> commands;
    for (const auto& r : bus.adapter(index).requests()) commands.push_back(r[1]);
    return commands;
}

TEST(AdapterListing, ReadsEachFreeAdaptersModeAndChangesNothing) {
    sim::SimController bus(inMode(0));  // left in update mode
    bus.addAdapter(inMode(6));
    bus.addAdapter(inMode(6));
    link::HidDevice* held = bus.checkOutByKey("sim:2");  // another station has this one
    ASSERT_NE(held, nullptr);
    link::NoSleepClock clock;

    const auto listed = flows::listAdapters(bus, clock);

    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].info.key, "sim:0");
    EXPECT_EQ(listed[0].info.serial, "SIM1");
    EXPECT_EQ(listed[0].access, Access::Free);
    EXPECT_EQ(listed[0].mode, std::optional<std::uint8_t>(0));
    EXPECT_EQ(listed[1].mode, std::optional<std::uint8_t>(6));
    EXPECT_EQ(listed[2].access, Access::InUse);
    EXPECT_EQ(listed[2].mode, std::nullopt);
    // One state read for each free adapter: the one in mode 0 stays there.
    EXPECT_EQ(commandsTo(bus, 0), std::vector<std::uint8_t>{link::kCmdReadAdapter});
    EXPECT_EQ(bus.model(0).adapterMode(), 0);
    EXPECT_EQ(commandsTo(bus, 1), std::vector<std::uint8_t>{link::kCmdReadAdapter});
    EXPECT_TRUE(commandsTo(bus, 2).empty());
    // The listing gave back what it opened.
    EXPECT_FALSE(bus.isCheckedOut(0));
    EXPECT_FALSE(bus.isCheckedOut(1));
}

TEST(AdapterListing, AnAdapterThatDoesNotAnswerHasNoMode) {
    sim::SimController bus;
    bus.adapter(0).faultAt(1, sim::FaultKind::Silence);
    link::NoSleepClock clock;
    const auto listed = flows::listAdapters(bus, clock);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].access, Access::Free);
    EXPECT_EQ(listed[0].mode, std::nullopt);
}

TEST(AdapterListing, TheChoiceLeavesTheOtherAdaptersOut) {
    const struct {
        link::AdapterChoice choice;
        std::vector<std::string> keys;
    } cases[] = {
        {{}, {"sim:0", "sim:1"}},
        {{link::AdapterChoice::By::Serial, "SIM2"}, {"sim:1"}},
        {{link::AdapterChoice::By::Path, "sim:0"}, {"sim:0"}},
        {{link::AdapterChoice::By::Serial, "SIM3"}, {}},
    };
    for (const auto& c : cases) {
        sim::SimOptions two;
        two.adapters = 2;
        sim::SimController bus(two);
        bus.choose(c.choice);
        link::NoSleepClock clock;
        std::vector<std::string> keys;
        for (const auto& a : flows::listAdapters(bus, clock)) keys.push_back(a.info.key);
        EXPECT_EQ(keys, c.keys) << c.choice.uriText();
        // Nor is any other adapter handed out.
        if (c.keys.empty()) {
            EXPECT_EQ(bus.checkOutById(link::kAdapterVendorId, link::kAdapterProductId), nullptr);
        }
    }
}

}  // namespace
