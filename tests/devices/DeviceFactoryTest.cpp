/*
 * Tests makeDeviceController, which turns a device URI into a controller for the simulator, a Unix
 * socket or HID adapters. Also tests uriForAdapter, which turns a bus URI and an adapter key into
 * a URI for that one adapter. Each controller gets a RecordingListener and is pumped once, and the
 * recorded events then show which adapters arrived. Bad URIs must throw std::invalid_argument with
 * a message that names the problem. Tests that need Unix sockets or HID are compiled only where
 * those transports exist.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "RecordingListener.h"
#include "devices/DeviceFactory.h"

namespace servoprog::devices {
namespace {

TEST(DeviceFactory, SimUriWithAndWithoutOptions) {
    // The bare kind and the kind with an empty option list behave alike; the product option sets
    // the product name, which is Servo Programmer 1.1 otherwise.
    for (const char* uri : {"sim", "sim:", "sim:product=Servo Programmer 1.2,model=855"}) {
        auto controller = makeDeviceController(uri, {});
        ASSERT_NE(controller, nullptr) << uri;
        sim::testing::RecordingListener listener;
        controller->setListener(&listener);
        // One pump delivers the simulated adapter's arrival.
        controller->pump();
        ASSERT_EQ(listener.events.size(), 1u) << uri;
        EXPECT_TRUE(listener.events[0].arrived);
        const bool v12 = std::string(uri).find("1.2") != std::string::npos;
        EXPECT_EQ(listener.events[0].device.product, v12 ? "Servo Programmer 1.2" : "Servo Programmer 1.1");
    }
}

#ifdef SERVOPROG_HAVE_UNIX_TRANSPORT
TEST(DeviceFactory, UnixUriMakesAControllerWithoutConnecting) {
    // The socket path need not exist, because the controller is made without connecting: nothing
    // arrives and nothing can be checked out.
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
        // Reached only if nothing was thrown.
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
        {"hid:0471", "expected path=PATH or serial=SERIAL to choose an adapter, not '0471'"},
        {"hid:serial", "serial= needs a value"},
        {"hid:name=X", "expected path=PATH or serial=SERIAL"},
        {"hid:path=", "path= needs a value"},
        {"sim:adapters=2,serial=", "serial= needs a value"},
        {"sim:adapters=0", "at least 1"},
    };
    // Each message only has to contain the quoted part, so the wording around it can change.
    for (const auto& c : cases) {
        try {
            makeDeviceController(c.uri, {});
            ADD_FAILURE() << "'" << c.uri << "' was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << c.uri << ": " << e.what();
        }
    }
}

// path= and serial= choose one adapter of several; a choice that matches
// nothing leaves the bus empty and says which adapter was missing.
TEST(DeviceFactory, AChoiceInTheUriReachesOnlyThatAdapter) {
    const struct {
        const char* uri;
        std::vector<std::string> arrived;
        const char* absent;
    } cases[] = {
        {"sim:adapters=2", {"sim:0", "sim:1"}, "no programming adapter found"},
        {"sim:adapters=2,serial=SIM2", {"sim:1"}, "no programming adapter found with serial number SIM2"},
        {"sim:path=sim:0,adapters=3", {"sim:0"}, "no programming adapter found at sim:0"},
        {"sim:adapters=2,serial=SIM3", {}, "no programming adapter found with serial number SIM3"},
    };
    // sim:1 is the adapter with serial SIM2, so SIM3 among two adapters matches none; absentText
    // describes the choice whether or not anything matched.
    for (const auto& c : cases) {
        auto controller = makeDeviceController(c.uri, {});
        sim::testing::RecordingListener listener;
        controller->setListener(&listener);
        controller->pump();
        std::vector<std::string> arrived;
        for (const auto& e : listener.events) arrived.push_back(e.device.key);
        EXPECT_EQ(arrived, c.arrived) << c.uri;
        EXPECT_EQ(controller->choice().absentText(), c.absent) << c.uri;
    }
}

TEST(DeviceFactory, TheUriForOneAdapterNamesItsPath) {
    const struct {
        const char* bus;
        const char* key;
        const char* uri;
    } cases[] = {
        {"hid", "/dev/hidraw3", "hid:path=/dev/hidraw3"},
        {"hid:serial=A1", "/dev/hidraw3", "hid:path=/dev/hidraw3"},
        {"sim", "sim:1", "sim:path=sim:1"},
        {"sim:adapters=2,serial=SIM2,model=855", "sim:1", "sim:adapters=2,model=855,path=sim:1"},
        {"unix:/tmp/a.sock", "unix:/tmp/a.sock", "unix:/tmp/a.sock"},
    };
    // The choice becomes path=KEY at the end of the option list, replacing any serial= and keeping
    // the other options; a unix URI names one socket already and comes back as it is.
    for (const auto& c : cases) EXPECT_EQ(uriForAdapter(c.bus, c.key), c.uri) << c.bus;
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
    // Whatever enumeration finds must be an arrival with these ids and a non-empty key.
    for (const auto& e : listener.events) {
        EXPECT_TRUE(e.arrived);
        EXPECT_EQ(e.device.vendorId, 0x0471);
        EXPECT_EQ(e.device.productId, 0x13AA);
        EXPECT_FALSE(e.device.key.empty());
    }
    // With no adapter plugged in, checking one out must give nothing.
    if (listener.events.empty()) {
        EXPECT_EQ(controller->checkOutById(0x0471, 0x13AA), nullptr);
    }
}
#endif

}  // namespace
}  // namespace servoprog::devices
