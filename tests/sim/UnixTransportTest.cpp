// The unix transport against servosim running as a second process.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "FakeClock.h"
#include "RecordingListener.h"
#include "SimTestSupport.h"
#include "core/link/ReportExchange.h"
#include "core/link/transports/UnixSocketTransport.h"
#include "sim/ChildProcess.h"
#include "sim/FactoryBlocks.h"
#include "sim/SocketServer.h"

namespace servoprog::sim {
namespace {

using namespace std::chrono_literals;
using namespace servoprog::sim::testing;
using SteadyClock = std::chrono::steady_clock;

// Ids the simulated adapter announces by default; check-outs look them up.
constexpr std::uint16_t kVid = 0x0471, kPid = 0x13AA;

// A random name in the temp directory keeps tests that run at the same time from using the same
// socket. The generator is seeded once and shared by every call.
std::string uniqueSocketPath() {
    static std::mt19937 random{std::random_device{}()};
    return (std::filesystem::temp_directory_path() / ("servosim-test-" + std::to_string(random()) + ".sock")).string();
}

class UnixTransportTest : public ::testing::Test {
protected:
    // The device is released while its controller still exists, then the controller and servosim
    // are dropped. The socket path is removed last; std::filesystem::remove on a missing path just
    // returns false.
    void TearDown() override {
        if (device != nullptr && controller) controller->release(device);
        controller.reset();
        servosim.reset();
        std::filesystem::remove(path);
    }

    // servosim gets --socket and the path ahead of the test's own arguments. The test goes on only
    // once the socket shows up, waiting at most 5 s.
    void startServosim(std::vector<std::string> args) {
        args.insert(args.begin(), {"--socket", path});
        servosim = std::make_unique<ChildProcess>(SERVOSIM_PATH, args);
        ASSERT_TRUE(ChildProcess::waitForSocket(path, 5s)) << "servosim did not start listening";
    }

    // timeoutMs bounds how long a read waits for a reply; with 300 the silent test sees a wait of
    // at least 250 ms.
    void makeController(unsigned timeoutMs = 5000) {
        controller = link::makeUnixSocketController(path, timeoutMs);
        controller->setListener(&listener);
    }

    // Each round pumps, checks done, then sleeps 10 ms, so done is checked right after each pump.
    // False means the limit ran out, 3 s by default.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 3s) {
        const auto deadline = SteadyClock::now() + limit;
        while (SteadyClock::now() < deadline) {
            controller->pump();
            if (done()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // n is a total of arrivals since the controller was made, not a count of new ones.
    bool arrivals(std::size_t n) {
        return pumpUntil([&] { return listener.count(true) >= n; });
    }

    // Waits for one arrival more than already recorded, then keeps the check-out in device so
    // TearDown releases it. Returns nullptr if no arrival came in time.
    link::HidDevice* arriveAndCheckOut() {
        if (!arrivals(listener.count(true) + 1)) return nullptr;
        device = controller->checkOutById(kVid, kPid);
        return device;
    }

    std::string path = uniqueSocketPath();
    std::unique_ptr<ChildProcess> servosim;
    std::unique_ptr<link::DeviceController> controller;
    RecordingListener listener;
    link::HidDevice* device = nullptr;
};

TEST_F(UnixTransportTest, ConnectIsAnArrivalWithTheHelloLine) {
    // The controller exists before servosim, so its first pump finds no one listening and reports
    // nothing.
    makeController();
    controller->pump();
    EXPECT_TRUE(listener.events.empty());  // nobody listens yet
    // The product given here comes back through the hello line as the device's product string.
    startServosim({"--product", "Servo Programmer 1.2"});
    ASSERT_TRUE(arrivals(1));
    const auto& info = listener.events[0].device;
    EXPECT_EQ(info.vendorId, kVid);
    EXPECT_EQ(info.productId, kPid);
    EXPECT_EQ(info.product, "Servo Programmer 1.2");
    EXPECT_EQ(info.key, "unix:" + path);
    ASSERT_NE(controller->checkOutById(kVid, kPid), nullptr);
    EXPECT_EQ(controller->checkOutById(kVid, kPid), nullptr);
    // Pumping again while connected must not repeat the arrival.
    controller->pump();
    EXPECT_EQ(listener.events.size(), 1u);
}

TEST_F(UnixTransportTest, RoundTripsThroughTheReportExchange) {
    startServosim({"--model", "855", "--fw", "0A06FF"});
    makeController();
    ASSERT_NE(arriveAndCheckOut(), nullptr);

    // The checked-out device is marked in the link state as the ready adapter, which
    // ReportExchange reads through.
    link::LinkState state;
    state.adapterDevice = device;
    state.adapterReady = true;
    servoprog::testing::FakeClock clock;
    link::ReportExchange exchange(state, clock);

    std::uint8_t identity[4] = {};
    // The identity arrives over the socket: model code 4 for an 855, then the firmware bytes from
    // --fw.
    ASSERT_TRUE(exchange.readBlock(0x8A, 0, identity, 4));
    EXPECT_EQ(std::vector<std::uint8_t>(identity, identity + 4), (std::vector<std::uint8_t>{4, 0x0A, 6, 0xFF}));

    ParameterBlock block{};
    // The 95 bytes must match the factory block for an 855 with no name and the date 15, 7, 20,
    // which servosim uses when no date is given.
    ASSERT_TRUE(exchange.readBlock(0xCD, 0, block.data(), 95));
    EXPECT_EQ(block, factoryBlock(ServoKind::M855, std::nullopt, {15, 7, 20}));
}

TEST_F(UnixTransportTest, UnplugMidExchangeFailsAtOnceAndIsReported) {
    // --unplug-at 2 lets the first exchange through and pulls the adapter at the second.
    startServosim({"--unplug-at", "2"});
    makeController();
    ASSERT_NE(arriveAndCheckOut(), nullptr);
    link::Report reply{};
    ASSERT_TRUE(device->writeReport(blockRequest(0x8A, 0, 4)));
    ASSERT_TRUE(device->readReport(reply));

    const auto t0 = SteadyClock::now();
    device->writeReport(blockRequest(0x8A, 0, 4));  // may or may not get through
    EXPECT_FALSE(device->readReport(reply));
    EXPECT_LT(SteadyClock::now() - t0, 2s);  // the close ends the wait, not the 5 s timeout
    // After the close every write fails at once.
    EXPECT_FALSE(device->writeReport(blockRequest(0x8A, 0, 4)));

    // The departure must be reported exactly once before the handle is released.
    ASSERT_TRUE(pumpUntil([&] { return listener.count(false) == 1; }));
    controller->release(device);
    device = nullptr;
    // servosim takes the next client, so the adapter comes back.
    EXPECT_TRUE(arrivals(2));
}

TEST_F(UnixTransportTest, SilentDeviceFailsTheExchangeWithinTheTimeout) {
    startServosim({"--silent-after", "1"});
    // With a 300 ms timeout the read must wait close to it, at least 250 ms, and end well before 2
    // s.
    makeController(300);
    ASSERT_NE(arriveAndCheckOut(), nullptr);
    link::Report reply{};
    ASSERT_TRUE(device->writeReport(blockRequest(0x8A, 0, 4)));
    ASSERT_TRUE(device->readReport(reply));

    ASSERT_TRUE(device->writeReport(blockRequest(0x8A, 0, 4)));
    const auto t0 = SteadyClock::now();
    EXPECT_FALSE(device->readReport(reply));
    const auto waited = SteadyClock::now() - t0;
    EXPECT_GE(waited, 250ms);
    EXPECT_LT(waited, 2s);
    controller->pump();
    EXPECT_EQ(listener.count(false), 0u);  // silent is not gone
}

TEST_F(UnixTransportTest, LateReplyIsDroppedBeforeTheNextRequest) {
    // A device model in this process: it answers the first request only after
    // the tool has given up on it, and the second one at once.
    SocketServer server(path);
    // The hello line announces the default ids and the product Late, so checkOutById finds this
    // server.
    server.setHello("HID 0471 13AA Late\n");
    server.listen();
    std::atomic<bool> stop{false};
    std::thread deviceThread([&] {
        unsigned handled = 0;
        while (!stop) {
            // Waiting at most 10 ms per round lets the loop notice stop.
            server.waitOnce(10ms);
            while (!server.requests().empty()) {
                auto request = server.requests().front();
                server.requests().pop_front();
                // The first request is held 400 ms, twice the tool's 200 ms timeout, before its
                // reply goes out.
                if (++handled == 1) std::this_thread::sleep_for(400ms);
                link::Report reply{};
                reply[0] = 4;
                reply[1] = 1;
                reply[5] = request[5];  // echo the request's tag
                server.sendReply(reply);
            }
        }
    });

    makeController(200);
    const bool got = arriveAndCheckOut() != nullptr;
    link::Report reply{};
    // The checks run only if the check-out worked, and the assert comes after the join. The device
    // thread is therefore always stopped and joined first; destroying a joinable std::thread calls
    // std::terminate.
    if (got) {
        EXPECT_TRUE(device->writeReport(blockWrite(0xCB, 0, {0x01})));
        EXPECT_FALSE(device->readReport(reply));
        std::this_thread::sleep_for(400ms);  // the late reply arrives now
        EXPECT_TRUE(device->writeReport(blockWrite(0xCB, 0, {0x02})));
        EXPECT_TRUE(device->readReport(reply));
        // The late reply tagged 0x01 must have been dropped, so this read returns the reply for
        // 0x02, echoed from byte 5 of the write.
        EXPECT_EQ(reply[5], 0x02);
    }
    stop = true;
    deviceThread.join();
    ASSERT_TRUE(got);
}

TEST_F(UnixTransportTest, ReleaseLetsTheDeviceTakeTheNextClient) {
    startServosim({});
    makeController();
    ASSERT_NE(arriveAndCheckOut(), nullptr);
    // Releasing ends this connection; servosim then takes the next one as a new arrival, with no
    // departure reported in between.
    controller->release(device);
    device = nullptr;
    EXPECT_TRUE(arrivals(2));
    EXPECT_EQ(listener.count(false), 0u);
    EXPECT_NE(controller->checkOutById(kVid, kPid), nullptr);
}

TEST_F(UnixTransportTest, ScriptedAdapterAndServoChanges) {
    // With --commands, servosim takes script lines sent through send.
    startServosim({"--commands"});
    makeController();
    ASSERT_NE(arriveAndCheckOut(), nullptr);
    link::Report reply{};

    ASSERT_TRUE(servosim->send("unplug\n"));
    // The servo goes between exchanges; poll until servosim has read the command.
    ASSERT_TRUE(pumpUntil([&] {
        // Byte 5 of the identity reply is the model code: 0 once the servo is out, 2 once a 760 is
        // in.
        return device->writeReport(blockRequest(0x8A, 0, 4)) && device->readReport(reply) && reply[5] == 0;
    }));
    ASSERT_TRUE(servosim->send("plug 760\n"));
    ASSERT_TRUE(pumpUntil([&] {
        return device->writeReport(blockRequest(0x8A, 0, 4)) && device->readReport(reply) && reply[5] == 2;
    }));

    ASSERT_TRUE(servosim->send("adapter-unplug\n"));
    // adapter-unplug ends the connection and removes the socket file, and the controller reports a
    // departure.
    ASSERT_TRUE(pumpUntil([&] { return listener.count(false) == 1; }));
    EXPECT_FALSE(std::filesystem::exists(path));
    controller->release(device);
    device = nullptr;
    ASSERT_TRUE(servosim->send("adapter-plug\n"));
    // After adapter-plug the controller connects again and sees a second arrival.
    EXPECT_TRUE(arrivals(2));
}

TEST_F(UnixTransportTest, DeviceProcessEndingIsAnUnplug) {
    startServosim({});
    makeController();
    ASSERT_NE(arriveAndCheckOut(), nullptr);
    // servosim exits with status 0 when stopped and removes its socket on the way out.
    EXPECT_EQ(servosim->stop(), 0);
    EXPECT_FALSE(std::filesystem::exists(path));  // servosim removes its socket
    ASSERT_TRUE(pumpUntil([&] { return listener.count(false) == 1; }));
    link::Report reply{};
    // The dead handle must fail the write or, if the write still gets through, the read.
    EXPECT_FALSE(device->writeReport(blockRequest(0x8A, 0, 4)) && device->readReport(reply));
}

TEST_F(UnixTransportTest, ServosimRefusesAPathThatIsNotASocket) {
    { std::ofstream(path) << "keep me"; }
    ChildProcess child(SERVOSIM_PATH, {"--socket", path});
    EXPECT_EQ(child.waitExit(5s), 1);
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "keep me");
}

TEST_F(UnixTransportTest, ServosimRefusesASocketInUse) {
    startServosim({});
    // A second servosim on a path already being served exits with 1, and the first one's socket
    // stays in place.
    ChildProcess second(SERVOSIM_PATH, {"--socket", path});
    EXPECT_EQ(second.waitExit(5s), 1);
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace servoprog::sim
