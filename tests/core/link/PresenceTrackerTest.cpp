// Adapters held by another program are kept from the listener until they can
// be opened, and asked after again on every enumeration.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/link/PresenceTracker.h"

namespace servoprog::link {
namespace {

const DeviceInfo kAdapter{"/dev/hidraw1", kAdapterVendorId, kAdapterProductId, "Servo Programmer 1.1"};
const DeviceInfo kSecondAdapter{"/dev/hidraw2", kAdapterVendorId, kAdapterProductId, "Servo Programmer 1.1"};
const DeviceInfo kMouse{"/dev/hidraw0", 0x046D, 0xC077, "USB Optical Mouse"};

// The other programs: which device keys they hold, and who was asked about.
struct OtherPrograms {
    std::set<std::string> holding;
    std::vector<std::string> asked;
    PresenceTracker::InUseProbe probe() {
        return [this](const DeviceInfo& d) {
            asked.push_back(d.key);
            return holding.count(d.key) != 0;
        };
    }
};

std::vector<std::string> keys(const std::vector<DeviceInfo>& devices) {
    std::vector<std::string> out;
    for (const auto& d : devices) out.push_back(d.key);
    return out;
}

using Keys = std::vector<std::string>;

TEST(PresenceTracker, AnAdapterHeldElsewhereArrivesOnlyOnceItIsFree) {
    PresenceTracker tracker;
    OtherPrograms others;
    others.holding = {kAdapter.key, kMouse.key};

    // The mouse is no adapter: it is never asked about and arrives at once.
    auto changes = tracker.update({kMouse, kAdapter}, others.probe());
    EXPECT_EQ(keys(changes.arrived), Keys{kMouse.key});
    EXPECT_TRUE(changes.gone.empty());
    EXPECT_EQ(others.asked, Keys{kAdapter.key});
    EXPECT_TRUE(tracker.anyHeldElsewhere());

    // Asked again on every enumeration, and nothing changes for the listener
    // while the other program holds it.
    for (int i = 0; i < 3; ++i) {
        changes = tracker.update({kMouse, kAdapter}, others.probe());
        EXPECT_TRUE(changes.arrived.empty());
        EXPECT_TRUE(changes.gone.empty());
        EXPECT_TRUE(tracker.anyHeldElsewhere());
    }
    EXPECT_EQ(others.asked.size(), 4u);

    others.holding.erase(kAdapter.key);
    changes = tracker.update({kMouse, kAdapter}, others.probe());
    EXPECT_EQ(keys(changes.arrived), Keys{kAdapter.key});
    EXPECT_FALSE(tracker.anyHeldElsewhere());

    // Reported: not asked about any more, and its unplug is reported.
    others.asked.clear();
    EXPECT_TRUE(tracker.update({kMouse, kAdapter}, others.probe()).arrived.empty());
    changes = tracker.update({kMouse}, others.probe());
    EXPECT_EQ(keys(changes.gone), Keys{kAdapter.key});
    EXPECT_TRUE(others.asked.empty());
}

TEST(PresenceTracker, AHeldAdapterThatIsUnpluggedWasNeverThere) {
    PresenceTracker tracker;
    OtherPrograms others;
    others.holding = {kAdapter.key};
    tracker.update({kAdapter, kSecondAdapter}, others.probe());
    EXPECT_TRUE(tracker.anyHeldElsewhere());

    const auto changes = tracker.update({kSecondAdapter}, others.probe());
    EXPECT_TRUE(changes.gone.empty());
    EXPECT_TRUE(changes.arrived.empty());
    EXPECT_FALSE(tracker.anyHeldElsewhere());
}

// Another program took the adapter between the probe and the check-out.
TEST(PresenceTracker, AnAdapterFoundHeldAtCheckOutArrivesAgainWhenFree) {
    PresenceTracker tracker;
    OtherPrograms others;
    EXPECT_EQ(keys(tracker.update({kAdapter}, others.probe()).arrived), Keys{kAdapter.key});

    others.holding = {kAdapter.key};
    tracker.heldElsewhere(kAdapter.key);
    EXPECT_TRUE(tracker.anyHeldElsewhere());
    auto changes = tracker.update({kAdapter}, others.probe());
    EXPECT_TRUE(changes.arrived.empty());
    EXPECT_TRUE(changes.gone.empty());
    EXPECT_TRUE(tracker.anyHeldElsewhere());

    others.holding.clear();
    changes = tracker.update({kAdapter}, others.probe());
    EXPECT_EQ(keys(changes.arrived), Keys{kAdapter.key});
    EXPECT_FALSE(tracker.anyHeldElsewhere());
}

}  // namespace
}  // namespace servoprog::link
