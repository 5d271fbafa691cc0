/*
 * Checks the line script that drives a simulated adapter. Lines are queued with add, and run
 * executes them against the adapter at a given time, stopping at a sleep or wait-exchanges line
 * that is not yet met. Servo lines act on the adapter's model directly. adapter-plug,
 * adapter-unplug and quit come back from run as ServerAction values for the caller to carry out.
 * Bad lines throw std::invalid_argument from add, before anything runs.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "SimTestSupport.h"
#include "sim/ServoScript.h"

namespace servoprog::sim {
namespace {

using namespace std::chrono_literals;
using Clock = ServoScript::Clock;

TEST(ServoScript, ServoCommandsActOnTheModel) {
    SimulatedAdapter adapter(parseSimOptions("model=none"));
    ServoScript script;
    // Lines starting with # and blank lines are skipped, and the remaining lines produce no server
    // actions.
    for (const char* line : {"# a station test", "", "plug 855", "mode 0"}) script.add(line);
    EXPECT_TRUE(script.run(adapter, Clock::now()).empty());
    EXPECT_EQ(adapter.model().servo(), ServoKind::M855);
    EXPECT_EQ(adapter.model().adapterMode(), 0);
    script.add("unplug");
    script.run(adapter, Clock::now());
    EXPECT_EQ(adapter.model().servo(), ServoKind::None);
    // Once unplug has run, nothing is left queued.
    EXPECT_TRUE(script.empty());
}

TEST(ServoScript, SleepWaitsForTime) {
    SimulatedAdapter adapter(parseSimOptions("model=none"));
    ServoScript script;
    script.add("sleep 100");
    script.add("plug 850");
    const auto t0 = Clock::now();
    // The sleep holds back the plug line, and wakeAt gives the time to call run again: 100 ms
    // after the time passed to the first run.
    script.run(adapter, t0);
    EXPECT_EQ(adapter.model().servo(), ServoKind::None);
    ASSERT_TRUE(script.wakeAt());
    EXPECT_EQ(*script.wakeAt(), t0 + 100ms);
    // At 99 ms the servo is still out; only a run at the wake time itself lets the plug through.
    script.run(adapter, t0 + 99ms);
    EXPECT_EQ(adapter.model().servo(), ServoKind::None);
    script.run(adapter, t0 + 100ms);
    EXPECT_EQ(adapter.model().servo(), ServoKind::M850);
}

TEST(ServoScript, WaitExchangesCountsRequests) {
    SimulatedAdapter adapter;
    ServoScript script;
    script.add("wait-exchanges 2");
    script.add("unplug");
    // The fresh adapter starts with an 850 servo. The unplug happens only on the run after the
    // second exchange.
    script.run(adapter, Clock::now());
    adapter.exchange(testing::blockRequest(0x8A, 0, 4));
    script.run(adapter, Clock::now());
    EXPECT_EQ(adapter.model().servo(), ServoKind::M850);
    adapter.exchange(testing::blockRequest(0x8A, 0, 4));
    script.run(adapter, Clock::now());
    EXPECT_EQ(adapter.model().servo(), ServoKind::None);
}

TEST(ServoScript, ServerActionsComeBackInOrder) {
    SimulatedAdapter adapter;
    ServoScript script;
    for (const char* line : {"adapter-unplug", "adapter-plug", "quit"}) script.add(line);
    EXPECT_EQ(script.run(adapter, Clock::now()),
              (std::vector<ServerAction>{ServerAction::AdapterUnplug, ServerAction::AdapterPlug, ServerAction::Quit}));
}

TEST(ServoScript, RejectsBadLines) {
    // Each line is wrong in one way: a missing argument, an unknown model, none as a plug target,
    // an argument to unplug, a missing or non-numeric sleep, a mode above 255, or an unknown word.
    for (const char* line : {"plug", "plug 900", "plug none", "unplug 3", "sleep", "sleep soon", "mode 300", "dance"}) {
        ServoScript script;
        EXPECT_THROW(script.add(line), std::invalid_argument) << line;
    }
}

}  // namespace
}  // namespace servoprog::sim
