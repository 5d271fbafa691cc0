#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "RecordingListener.h"
#include "devices/DeviceFactory.h"

namespace servoprog::devices {
namespace {

TEST(DeviceFactory, SimUriWithAndWithoutOptions) {
    for (const char* uri : {"sim", "sim:", "sim:product=Servo Programmer 1.2,model=855"}) {
        auto controller = makeDeviceController(uri, {});
        ASSERT_NE(controller, nullptr) << uri;
        sim::testing::RecordingListener listener;
        controller->setListener(&listener);
        controller->pump();
        ASSERT_EQ(listener.events.size(), 1u) << uri;
        EXPECT_TRUE(listener.events[0].arrived);
        const bool v12 = std::string(uri).find("1.2") != std::string::npos;
        EXPECT_EQ(listener.events[0].device.product, v12 ? "Servo Programmer 1.2" : "Servo Programmer 1.1");
    }
}

#ifdef SERVOPROG_HAVE_UNIX_TRANSPORT
TEST(DeviceFactory, UnixUriMakesAControllerWithoutConnecting) {
    auto controller = makeDeviceController("unix:/nonexistent/servosim.sock", {});
    ASSERT_NE(controller, nullptr);
    sim::testing::RecordingListener listener;
    controller->setListener(&listener);
    controller->pump();
    EXPECT_TRUE(listener.events.empty());
    EXPECT_EQ(controller->checkOutById(0x0471, 0x13AA), nullptr);
}
#else
TEST(DeviceFactory, UnixUriIsRefusedWhereThereAreNoUnixSockets) {
    try {
        makeDeviceController("unix:servosim.sock", {});
        ADD_FAILURE() << "unix: was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("not available on this platform"), std::string::npos) << e.what();
    }
}
#endif

TEST(DeviceFactory, BadUrisAreRefusedWithAReason) {
    const struct {
        std::string uri;
        const char* mentions;
    } cases[] = {
        {"", "empty"},
        {"usb", "unknown device kind 'usb'"},
        {"tcp:localhost:1", "unknown device kind 'tcp'"},
        {"unix:", "needs the path"},
#ifdef SERVOPROG_HAVE_UNIX_TRANSPORT
        {"unix:/tmp/" + std::string(120, 'a'), "too long"},
#endif
        {"sim:model=900", "model"},
        {"sim:bogus=1", "bogus"},
        {"hid:0471", "no options"},
    };
    for (const auto& c : cases) {
        try {
            makeDeviceController(c.uri, {});
            ADD_FAILURE() << "'" << c.uri << "' was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << c.uri << ": " << e.what();
        }
    }
}

#ifdef SERVOPROG_HAVE_HID_TRANSPORT
// Without hardware this only shows that the HID library starts and that
// enumeration reports nothing but adapters (or nothing at all).
TEST(DeviceFactory, HidUriStartsTheHidLibrary) {
    auto controller = makeDeviceController("hid", {});
    ASSERT_NE(controller, nullptr);
    sim::testing::RecordingListener listener;
    controller->setListener(&listener);
    controller->pump();
    for (const auto& e : listener.events) {
        EXPECT_TRUE(e.arrived);
        EXPECT_EQ(e.device.vendorId, 0x0471);
        EXPECT_EQ(e.device.productId, 0x13AA);
        EXPECT_FALSE(e.device.key.empty());
    }
    if (listener.events.empty()) {
        EXPECT_EQ(controller->checkOutById(0x0471, 0x13AA), nullptr);
    }
}
#endif

}  // namespace
}  // namespace servoprog::devices
