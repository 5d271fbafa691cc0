// Several adapters on one machine: servoctl list, a --device choice, and
// batch --each-adapter, on simulated adapters.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ServoctlProcess.h"

namespace {

using namespace servoctl_test;

// Splits text at newlines; a trailing newline yields no empty last line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(ServoctlProcess, ListShowsEveryAdapterAndOnlyReadsItsMode) {
    // Both adapters left in update mode: listing must not switch them.
    const std::string bus = "sim:adapters=2,mode=0,product=Station Adapter";
    const RunResult text = servoctl({"--trace=" + file("trace.txt"), "list"}, bus);
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out,
              "sim:0  SIM1  Station Adapter  mode 0\n"
              "sim:1  SIM2  Station Adapter  mode 0\n");
    const std::string trace = slurp(dir / "trace.txt");
    // Two adapters with one request and one reply each make four trace lines. Every line being a
    // read-adapter exchange shows that listing sends nothing that switches the mode.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 4) << trace;  // a request and a reply each
    for (const auto& line : linesOf(trace)) EXPECT_NE(line.find("read-adapter"), std::string::npos) << line;

    const RunResult json = servoctl({"list", "--json"}, bus);
    EXPECT_EQ(json.status, 0) << json.err;
    // JSON gives the same fields as the text columns, plus a state, which is "free" for an adapter
    // nobody holds.
    EXPECT_EQ(json.out,
              R"([{"path":"sim:0","serial":"SIM1","product":"Station Adapter","mode":0,"state":"free"},)"
              R"({"path":"sim:1","serial":"SIM2","product":"Station Adapter","mode":0,"state":"free"}])"
              "\n");
}

TEST_F(ServoctlProcess, ListWithoutAdaptersSucceedsAndSaysSo) {
    // The two simulated adapters are SIM1 and SIM2, so SIM9 matches neither. Listing still exits
    // 0, with empty output and the reason on standard error.
    const std::string none = "sim:adapters=2,serial=SIM9";
    const RunResult text = servoctl({"list"}, none);
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out, "");
    EXPECT_EQ(text.err, "no programming adapter found with serial number SIM9\n");
    const RunResult json = servoctl({"list", "--json"}, none);
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out, "[]\n");
}

// The product string comes from the device: it is escaped, and cut when it is
// longer than a USB string can be.
TEST_F(ServoctlProcess, ListEscapesAndBoundsTheDevicesWords) {
    // The product holds an escape byte, a quote and 200 letters, longer than any USB string.
    startServosim({"--product", "X\x1B[2J\"" + std::string(200, 'p')});
    const RunResult text = servoctl({"list"});
    EXPECT_EQ(text.status, 0) << text.err;
    // The device text is cut to 126 characters, which is 6 leading characters plus 120 letters,
    // and "..." is appended. In text output the escape byte is shown as \x1B.
    const std::string product = "X\\x1B[2J\"" + std::string(126 - 6, 'p') + "...";
    // An adapter without a serial number shows "-" in text and an empty string in JSON.
    EXPECT_EQ(text.out, "unix:" + socket + "  -  " + product + "  mode 6\n");
    const RunResult json = servoctl({"list", "--json"});
    EXPECT_NE(json.out.find(R"("serial":"","product":"X\u001b[2J\"ppp)"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find(R"(pp...","mode":6)"), std::string::npos) << json.out;
}

TEST_F(ServoctlProcess, AChoiceThatMatchesNothingNamesIt) {
    const struct {
        std::string device;
        std::string message;
    } cases[] = {
        {"sim:adapters=2,serial=SIM3", "Error: no programming adapter found with serial number SIM3\n"},
        {"sim:path=sim:7", "Error: no programming adapter found at sim:7\n"},
    };
    // An unmatched choice ends with status 3 and an error that names what was asked for, either
    // the serial or the path.
    for (const auto& c : cases) {
        const RunResult r = servoctl({"info"}, c.device);
        EXPECT_EQ(r.status, 3) << c.device;
        EXPECT_EQ(r.err, c.message) << c.device;
    }
    // The same bus with an existing serial succeeds, which shows that the failures came from the
    // choice alone.
    const RunResult second = servoctl({"info"}, "sim:adapters=2,serial=SIM2");
    EXPECT_EQ(second.status, 0) << second.err;
}

TEST_F(ServoctlProcess, EachAdapterProgramsOnAllAdaptersAtOnce) {
    const auto svo = tunedFile();
    const auto log = file("station.csv");
    // With --count 1 each adapter programs one servo, so two servos are programmed in total.
    const RunResult r = servoctl({"batch", svo, "--each-adapter", "--count", "1", "--log", log}, "sim:adapters=2");
    EXPECT_EQ(r.status, 0) << r.err;
    const auto out = linesOf(r.out);
    ASSERT_EQ(out.size(), 3u) << r.out;
    // The stations finish in either order; the total comes last.
    std::set<std::string> adapters;
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NE(out[i].find("#"), std::string::npos) << out[i];
        EXPECT_NE(out[i].find("  SRV850    V010602  2020/7/15  PASS"), std::string::npos) << out[i];
        // The adapter tag is the text before the first space, such as "[SIM1]".
        adapters.insert(out[i].substr(0, out[i].find(' ')));
    }
    EXPECT_EQ(adapters, (std::set<std::string>{"[SIM1]", "[SIM2]"}));
    EXPECT_EQ(out[2], "Total: 2 programmed, 2 passed, 0 failed");
    for (const char* line : {"[SIM1] Adapter plug-in!\n", "[SIM2] Adapter plug-in!\n", "[SIM1] Waiting for a servo (1 of 1)...\n"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << r.err;

    const auto csv = linesOf(slurp(dir / "station.csv"));
    ASSERT_EQ(csv.size(), 3u);
    EXPECT_EQ(csv[0], "time,count,name,firmware,date,settings,result,file,adapter,run");
    // One number for each servo, and the adapter each was in.
    std::set<std::string> rows;
    for (std::size_t i = 1; i < 3; ++i) {
        // The servo number is the single digit after the first `,"`. The adapter is the four
        // characters after the quoted file field.
        const auto count = csv[i].substr(csv[i].find(",\"") + 2, 1);
        const auto adapter = csv[i].substr(csv[i].find(svo + "\",\"") + svo.size() + 3, 4);
        rows.insert(count + adapter);
    }
    // Servo numbers run across the whole batch, so each adapter gets a different one, and either
    // pairing is valid.
    EXPECT_TRUE(rows == (std::set<std::string>{"1SIM1", "2SIM2"}) || rows == (std::set<std::string>{"2SIM1", "1SIM2"}))
        << slurp(dir / "station.csv");
}

TEST_F(ServoctlProcess, EachAdapterEndsWithStatus3WhenEveryAdapterGoes) {
    const auto svo = tunedFile();
    // Each adapter leaves the bus after its third answer, in the middle of its first servo.
    const RunResult r = servoctl({"batch", svo, "--each-adapter"}, "sim:adapters=2,unplug-after=3", "timeout 30");
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("[SIM1] Error: the adapter went away\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("[SIM2] Error: the adapter went away\n"), std::string::npos) << r.err;
    // "Error: every adapter went away\n" is 31 characters, and it must be the very last output on
    // standard error.
    EXPECT_EQ(r.err.substr(r.err.size() - 31), "Error: every adapter went away\n") << r.err;
    // A servo cut off by its adapter leaving still counts as programmed and failed.
    EXPECT_NE(r.out.find("Total: 2 programmed, 0 passed, 2 failed\n"), std::string::npos) << r.out;
}

TEST_F(ServoctlProcess, EachAdapterWithoutAFreeAdapterIsStatus3) {
    const auto svo = tunedFile();
    // The single simulated adapter is not SIM5, so no adapter is free and the batch ends with
    // status 3.
    const RunResult r = servoctl({"batch", svo, "--each-adapter"}, "sim:serial=SIM5");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "Error: no programming adapter found with serial number SIM5\n");
    const RunResult traced = servoctl({"--trace", "batch", svo, "--each-adapter"}, "sim");
    // Tracing cannot be combined with --each-adapter; this is refused as a usage error with status
    // 2.
    EXPECT_EQ(traced.status, 2);
    EXPECT_NE(traced.err.find("--each-adapter cannot trace"), std::string::npos) << traced.err;
}

}  // namespace
