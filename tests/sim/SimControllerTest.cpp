/*
 * Checks the in-process controller that presents simulated adapters as HID devices. pump reports
 * arrivals and departures to the listener, checkOutById hands out one matching device at a time,
 * and release gives it back. A checked-out device turns each written report into an exchange with
 * the adapter's model and queues the reply for readReport. Unplugging, whether called directly or
 * armed as a fault, kills the handle at once and is reported on the next pump. A replugged adapter
 * needs a fresh check-out.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "RecordingListener.h"
#include "SimTestSupport.h"
#include "sim/SimController.h"

namespace servoprog::sim {
namespace {

using namespace servoprog::sim::testing;

constexpr std::uint16_t kVid = 0x0471, kPid = 0x13AA;

class SimControllerTest : public ::testing::Test {
protected:
    // The listener is set in the constructor so it already hears the arrival of the adapter that
    // is present from the start, which comes on the first pump.
    SimControllerTest() { controller.setListener(&listener); }
    SimController controller;
    RecordingListener listener;
};

TEST_F(SimControllerTest, AdapterPresentFromStartArrivesOnFirstPump) {
    EXPECT_TRUE(listener.events.empty());
    // Nothing is reported at construction. The first pump brings one arrival with the default ids
    // and product, and a second pump adds nothing.
    controller.pump();
    ASSERT_EQ(listener.events.size(), 1u);
    EXPECT_TRUE(listener.events[0].arrived);
    EXPECT_EQ(listener.events[0].device.vendorId, kVid);
    EXPECT_EQ(listener.events[0].device.productId, kPid);
    EXPECT_EQ(listener.events[0].device.product, "Servo Programmer 1.1");
    controller.pump();
    EXPECT_EQ(listener.events.size(), 1u);
}

TEST_F(SimControllerTest, CheckedOutDeviceExchangesWithTheModel) {
    auto* device = controller.checkOutById(kVid, kPid);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->productString(), "Servo Programmer 1.1");
    EXPECT_EQ(controller.checkOutById(kVid, kPid), nullptr);  // exclusive
    EXPECT_TRUE(controller.isCheckedOut());
    ASSERT_TRUE(device->writeReport(blockRequest(0x8A, 0, 4)));
    link::Report reply{};
    ASSERT_TRUE(device->readReport(reply));
    // Byte 5 of the identity reply is the model code, 3 for the default 850.
    EXPECT_EQ(reply[5], 3);
    EXPECT_FALSE(device->readReport(reply));  // nothing more: no waiting
    controller.release(device);
    EXPECT_FALSE(controller.isCheckedOut());
    EXPECT_NE(controller.checkOutById(kVid, kPid), nullptr);
}

TEST_F(SimControllerTest, RepliesQueueLikeInputReports) {
    auto* device = controller.checkOutById(kVid, kPid);
    // Silence armed at the first request queues no reply for it. The first read therefore fails,
    // and the second read gets the reply to the second request.
    controller.adapter().faultAt(1, FaultKind::Silence);
    device->writeReport(blockRequest(0x8A, 0, 4));
    device->writeReport(blockRequest(0x91, 0, 32));
    link::Report reply{};
    EXPECT_FALSE(device->readReport(reply));  // the silent one
    ASSERT_TRUE(device->readReport(reply));
    EXPECT_EQ(reply[5], 6);  // the adapter mode: the reply of the second request
}

// With silent-wait the read of a reply that never comes waits as a real
// transport's timeout does, and ends as soon as the adapter is pulled out (a
// HID read fails at once on removal), also when the unplug comes from another
// thread than the one that waits.
TEST(SimControllerSilence, SilentReadWaitsUntilTheAdapterIsPulledOut) {
    SimController controller(parseSimOptions("silent-after=0,silent-wait=60000"));
    auto* device = controller.checkOutById(kVid, kPid);
    controller.adapter().faultAt(1, FaultKind::Silence);
    ASSERT_TRUE(device->writeReport(blockRequest(0x8A, 0, 4)));
    const auto start = std::chrono::steady_clock::now();
    // The unplug comes from a second thread after 100 ms, while the main thread sits in
    // readReport.
    std::thread unplugger([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        controller.unplugAdapter();
    });
    link::Report reply{};
    EXPECT_FALSE(device->readReport(reply));
    unplugger.join();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(100));  // it did wait for the reply
    EXPECT_LT(waited, std::chrono::seconds(30));         // and did not sit out the whole wait
}

TEST_F(SimControllerTest, UnplugFailsTheDeviceAndIsReported) {
    controller.pump();
    auto* device = controller.checkOutById(kVid, kPid);
    controller.unplugAdapter();
    // After an unplug the handle refuses writes at once, before any pump. The departure is seen
    // only on the next pump, and no device is handed out while unplugged.
    EXPECT_FALSE(device->writeReport(blockRequest(0x8A, 0, 4)));
    controller.pump();
    ASSERT_EQ(listener.events.size(), 2u);
    EXPECT_FALSE(listener.events[1].arrived);
    EXPECT_EQ(controller.checkOutById(kVid, kPid), nullptr);

    controller.plugAdapter();
    controller.pump();
    ASSERT_EQ(listener.events.size(), 3u);
    EXPECT_TRUE(listener.events[2].arrived);
    // The old handle stays dead; a new check-out gets the replugged adapter.
    EXPECT_FALSE(device->writeReport(blockRequest(0x8A, 0, 4)));
    auto* again = controller.checkOutById(kVid, kPid);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->writeReport(blockRequest(0x8A, 0, 4)));
    // Both the dead handle and the new one are released.
    controller.release(device);
    controller.release(again);
}

// An unplug and replug with no pump between them still give a departure and then a new arrival.
// Event 0 is the arrival from the first pump.
TEST_F(SimControllerTest, QuickReplugBetweenPumpsIsStillAnUnplugAndAnArrival) {
    controller.pump();
    controller.unplugAdapter();
    controller.plugAdapter();
    controller.pump();
    ASSERT_EQ(listener.events.size(), 3u);
    EXPECT_FALSE(listener.events[1].arrived);
    EXPECT_TRUE(listener.events[2].arrived);
}

TEST_F(SimControllerTest, UnplugByFaultMidExchange) {
    controller.pump();
    auto* device = controller.checkOutById(kVid, kPid);
    // An unplug armed at the first request lets the write through but fails the read, and the next
    // pump reports exactly one departure.
    controller.adapter().faultAt(1, FaultKind::Unplug);
    EXPECT_TRUE(device->writeReport(blockRequest(0x8A, 0, 4)));
    link::Report reply{};
    EXPECT_FALSE(device->readReport(reply));
    controller.pump();
    EXPECT_EQ(listener.count(false), 1u);
}

TEST_F(SimControllerTest, AdapterAddedLaterAndOtherDevices) {
    SimOptions mouse;
    mouse.vendorId = 0x046D;
    mouse.productId = 0xC077;
    // addAdapter returns an id, and false as the second argument adds the adapter unplugged. The
    // first pump therefore reports only the default adapter and the device with the other ids.
    const auto other = controller.addAdapter(mouse);
    const auto second = controller.addAdapter(SimOptions{}, false);
    controller.pump();
    ASSERT_EQ(listener.events.size(), 2u);
    EXPECT_EQ(listener.events[1].device.vendorId, 0x046D);

    auto* first = controller.checkOutById(kVid, kPid);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(controller.checkOutById(kVid, kPid), nullptr);  // the mouse is not handed out
    // Plugging the second adapter by its id brings a third arrival. Since the first adapter is
    // taken, a check-out now finds the second one, keyed sim: followed by its id.
    controller.plugAdapter(second);
    controller.pump();
    EXPECT_EQ(listener.events.size(), 3u);
    auto* next = controller.checkOutById(kVid, kPid);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, first);
    EXPECT_EQ(next->info().key, "sim:" + std::to_string(second));
    // The device with the other ids is handed out on its own check-out.
    EXPECT_NE(controller.checkOutById(0x046D, 0xC077), nullptr);
    (void)other;
}

}  // namespace
}  // namespace servoprog::sim
