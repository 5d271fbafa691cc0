// The Windows HID transport against the HID devices the system has. Under
// wine those are wine's own virtual devices (a mouse and a keyboard, where the
// wine build provides them), none of which is the adapter.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <vector>

#include "FakeClock.h"
#include "RecordingView.h"
#include "core/flows/Controller.h"
#include "core/link/Report.h"
#include "core/link/transports/WinHidTransport.h"
#include "core/params/EditorModel.h"

namespace servoprog::link {
namespace {

struct Recorder : DeviceListener {
    void deviceArrived(const DeviceInfo& d) override { arrived.push_back(d); }
    void deviceUnplugged(const DeviceInfo& d) override { unplugged.push_back(d); }
    std::vector<DeviceInfo> arrived, unplugged;
};

bool isAdapter(const DeviceInfo& d) { return d.vendorId == kAdapterVendorId && d.productId == kAdapterProductId; }

TEST(WinHidTransport, EnumeratesTheSystemsHidDevicesWithoutAnAdapter) {
    const auto devices = listWinHidDevices();
    for (const auto& d : devices) {
        std::cout << "HID device " << std::hex << d.vendorId << ":" << d.productId << std::dec << " '" << d.product
                  << "' at " << d.key << "\n";
        EXPECT_FALSE(d.key.empty());
        EXPECT_FALSE(isAdapter(d)) << d.key;
    }

    auto controller = makeWinHidController(200);
    Recorder recorder;
    controller->setListener(&recorder);
    controller->pump();
    // The first pump reports what is present, each device once, by its key.
    ASSERT_EQ(recorder.arrived.size(), devices.size());
    for (const auto& d : devices) {
        EXPECT_EQ(std::count_if(recorder.arrived.begin(), recorder.arrived.end(),
                                [&](const DeviceInfo& a) {
                                    return a.key == d.key && a.vendorId == d.vendorId && a.productId == d.productId &&
                                           a.product == d.product;
                                }),
                  1)
            << d.key;
    }
    EXPECT_TRUE(recorder.unplugged.empty());

    // Nothing changed, so nothing is reported.
    recorder.arrived.clear();
    controller->pump();
    controller->pump();
    EXPECT_TRUE(recorder.arrived.empty());
    EXPECT_TRUE(recorder.unplugged.empty());

    EXPECT_EQ(controller->checkOutById(kAdapterVendorId, kAdapterProductId), nullptr);
    EXPECT_EQ(controller->accessProblem(), "");
    EXPECT_EQ(controller->pumpIntervalMs(), kWinHidPumpMs);
}

TEST(WinHidTransport, NoDeviceIsTakenForTheAdapter) {
    auto devices = makeWinHidController(200);
    testing::RecordingView view;
    testing::FakeClock clock;
    params::EditorModel editor;
    flows::Controller controller(view, *devices, clock, editor);
    controller.start();
    devices->pump();
    controller.pollTick();
    devices->pump();

    EXPECT_FALSE(controller.linkState().adapterAttached);
    EXPECT_FALSE(controller.linkState().adapterReady);
    EXPECT_FALSE(view.connected);
    EXPECT_TRUE(view.log.empty()) << view.log.front();
    controller.shutDown();
}

// A device that is not the adapter, checked out by its own IDs: it never
// answers, so every read gives up after the timeout instead of hanging.
TEST(WinHidTransport, ReadsFromASilentDeviceEndAtTheTimeout) {
    const auto devices = listWinHidDevices();
    if (devices.empty()) GTEST_SKIP() << "this system has no HID device";

    auto controller = makeWinHidController(300);
    HidDevice* device = nullptr;
    for (const auto& d : devices) {
        device = controller->checkOutById(d.vendorId, d.productId);
        if (device != nullptr) break;
    }
    if (device == nullptr) GTEST_SKIP() << "no HID device may be opened for reading and writing here";

    // A second checkout of the same device is refused while it is held.
    const auto info = device->info();
    const bool onlyOneWithTheseIds =
        std::count_if(devices.begin(), devices.end(), [&](const DeviceInfo& d) {
            return d.vendorId == info.vendorId && d.productId == info.productId;
        }) == 1;
    if (onlyOneWithTheseIds) {
        EXPECT_EQ(controller->checkOutById(info.vendorId, info.productId), nullptr);
    }

    Report report{};
    report[0] = kReportId;
    report[1] = kCmdReadAdapter;
    device->writeReport(report);  // a mouse or keyboard may take or refuse it; it never answers
    const auto start = std::chrono::steady_clock::now();
    Report reply{};
    EXPECT_FALSE(device->readReport(reply));
    EXPECT_FALSE(device->readReport(reply));
    const auto waited = std::chrono::steady_clock::now() - start;
    // Bounded: not returned before the first timeout ran out, and not stuck.
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_LT(waited, std::chrono::seconds(20));

    controller->release(device);
    // Free again after the release.
    HidDevice* again = controller->checkOutById(info.vendorId, info.productId);
    EXPECT_NE(again, nullptr);
    if (again != nullptr) controller->release(again);
}

}  // namespace
}  // namespace servoprog::link
