// servoctl batch ended by a signal, and its CSV log carried on across runs.
#include <gtest/gtest.h>

#include <signal.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "ServoctlProcess.h"

namespace {

using namespace servoctl_test;

class StationProcess : public ServoctlProcess {
protected:
    // Starts servoctl batch in the background; its process id is servoctl's
    // own (the shell execs it), so a signal sent to it reaches servoctl.
    void startStation(const std::vector<std::string>& args) {
        const std::string command = "echo $$ >" + quote(file("pid.txt")) + "; exec " + commandLine(args) + " >" +
                                    quote(file("out.txt")) + " 2>" + quote(file("err.txt")) + " </dev/null";
        station = std::make_unique<servoprog::sim::ChildProcess>("/bin/sh", std::vector<std::string>{"-c", command});
    }

    // Waits (bounded) until the station's stderr holds `text` `times` times.
    bool waitForStatus(const std::string& text, int times = 1) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string err = slurp(dir / "err.txt");
            int seen = 0;
            for (auto at = err.find(text); at != std::string::npos; at = err.find(text, at + 1)) ++seen;
            if (seen >= times) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // Sends `signal` and returns the exit status; -1 when a signal ended it,
    // -2 when it did not end within 10 s.
    int signalAndWait(int signal) {
        int pid = 0;
        std::ifstream(dir / "pid.txt") >> pid;
        EXPECT_GT(pid, 0);
        if (pid > 0) ::kill(pid, signal);
        return station->waitExit(10s);
    }

    std::unique_ptr<servoprog::sim::ChildProcess> station;
};

TEST_F(StationProcess, SigtermWhileWaitingForAServoEndsWithTheTotal) {
    const auto svo = tunedFile();
    // A log from an earlier run, its last servo number 41.
    const std::string header = "time,count,name,firmware,date,settings,result,file,adapter,run\n";
    const std::string earlier = "\"2024-06-07T09:00:00Z\",\"41\",\"OLD\",\"V010602\",\"2020/7/15\",\"0badc0de\",\"PASS\","
                                "\"a.svo\",\"/dev/hidraw0\",\"r1\"\n";
    writeFile("station.csv", header + earlier);
    writeFile("script.txt", "unplug\nsleep 300\nplug 850,name=ONE\nsleep 2000\nunplug\n");
    startServosim({"--servo-script", file("script.txt")});

    startStation({"batch", svo, "--log", file("station.csv")});
    // Waiting for the second servo: the first is done and out again.
    ASSERT_TRUE(waitForStatus("Waiting for servo ", 2)) << slurp(dir / "err.txt");
    EXPECT_EQ(signalAndWait(SIGTERM), 0) << slurp(dir / "err.txt");
    const std::string err = slurp(dir / "err.txt");
    EXPECT_NE(err.find("Remove servo 42.\nServo remove!\nWaiting for servo 43...\n"), std::string::npos) << err;

    const std::string out = slurp(dir / "out.txt");
    EXPECT_EQ(out.rfind("#42  ONE ", 0), 0u) << out;
    EXPECT_NE(out.find("\nTotal: 1 programmed, 1 passed, 0 failed\n"), std::string::npos) << out;
    const std::string csv = slurp(dir / "station.csv");
    ASSERT_EQ(csv.rfind(header + earlier, 0), 0u) << csv;
    const std::string row = csv.substr(header.size() + earlier.size());
    const std::regex expected("\"[-0-9T:]+Z\",\"42\",\"ONE\",\"V010602\",\"2020/7/15\",\"[0-9a-f]{8}\",\"PASS\",\"" +
                              std::regex_replace(svo, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                              "\",\"unix:" + std::regex_replace(socket, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                              "\",\"[0-9]{8}T[0-9]{6}Z-[0-9a-f]{6}\"\n");
    EXPECT_TRUE(std::regex_match(row, expected)) << row;
}

TEST_F(StationProcess, CtrlCWithAServoStillInEndsTheStation) {
    const auto svo = tunedFile();
    writeFile("script.txt", "unplug\nsleep 300\nplug 850,name=STAYS\n");
    startServosim({"--servo-script", file("script.txt")});
    startStation({"batch", svo, "--count", "3"});
    ASSERT_TRUE(waitForStatus("Remove servo 1.")) << slurp(dir / "err.txt");
    EXPECT_EQ(signalAndWait(SIGINT), 0) << slurp(dir / "err.txt");
    EXPECT_NE(slurp(dir / "out.txt").find("Total: 1 programmed, 1 passed, 0 failed\n"), std::string::npos);
}

// A second run goes on counting where the log ends; every row of a run has
// that run's id, and the two runs' ids differ.
TEST_F(StationProcess, TheLogsCountGoesOnFromItsLastRow) {
    const auto svo = tunedFile();
    const auto log = file("station.csv");
    startServosim({});
    // The servo is in the adapter from the start, so a run of one programs it at once.
    ASSERT_EQ(servoctl({"batch", svo, "--count", "1", "--log", log}).status, 0);
    const RunResult second = servoctl({"batch", svo, "--count", "1", "--log", log});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out.rfind("#2  ", 0), 0u) << second.out;
    EXPECT_NE(second.err.find("Waiting for servo 2 (1 of 1)..."), std::string::npos) << second.err;

    std::istringstream csv(slurp(dir / "station.csv"));
    std::string header, first, next, more;
    std::getline(csv, header), std::getline(csv, first), std::getline(csv, next);
    EXPECT_FALSE(std::getline(csv, more));
    EXPECT_NE(first.find(",\"1\","), std::string::npos) << first;
    EXPECT_NE(next.find(",\"2\","), std::string::npos) << next;
    const auto runOf = [](const std::string& row) { return row.substr(row.rfind(",\"")); };
    EXPECT_NE(runOf(first), runOf(next));
}

}  // namespace
