// servoctl as a user runs it: a separate process against servosim over a
// Unix socket, checked by its output and exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "sim/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct RunResult {
    int status = -1;
    std::string out, err;
};

class ServoctlProcess : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("servoctl-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        socket = (dir / "adapter.sock").string();
    }
    void TearDown() override {
        servosim.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void startServosim(std::vector<std::string> args) {
        servosim.reset();  // the one before must have let go of the socket first
        args.insert(args.begin(), {"--socket", socket});
        servosim = std::make_unique<servoprog::sim::ChildProcess>(SERVOSIM_PATH, args);
        ASSERT_TRUE(servoprog::sim::ChildProcess::waitForSocket(socket, 5s));
    }

    static std::string quote(const std::string& s) {
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }

    // Runs servoctl with the given arguments; --device unix:<socket> unless `device` is given.
    RunResult servoctl(const std::vector<std::string>& args, const std::string& device = "") {
        std::string cmd = quote(SERVOCTL_PATH) + " --timeout 2000 --device " +
                          quote(device.empty() ? "unix:" + socket : device);
        for (const auto& a : args) cmd += " " + quote(a);
        const auto out = dir / "out.txt", err = dir / "err.txt", rc = dir / "rc.txt";
        cmd += " >" + quote(out.string()) + " 2>" + quote(err.string()) + " </dev/null; echo $? >" + quote(rc.string());
        std::system(cmd.c_str());
        RunResult r;
        std::ifstream(rc) >> r.status;
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }

    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }
    void writeFile(const std::string& name, const std::string& text) const { std::ofstream(dir / name) << text; }

    // A parameter file with angle 120, saved from the simulator's servo.
    std::string tunedFile() {
        const auto path = file("tuned.svo");
        EXPECT_EQ(servoctl({"read", "-o", path}, "sim").status, 0);
        EXPECT_EQ(servoctl({"set", path, "angle=120"}).status, 0);
        return path;
    }

    fs::path dir;
    std::string socket;
    std::unique_ptr<servoprog::sim::ChildProcess> servosim;
};

TEST_F(ServoctlProcess, InfoPrintsTheAdapterAndServo) {
    startServosim({"--product", "Servo Programmer 1.2", "--name", "ALPHA"});
    const RunResult r = servoctl({"info"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("adapter: Servo Programmer 1.2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("name: ALPHA\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("Info:Servo Programmer 1.2\nAdapter plug-in!\nServo plug-in!\n"), std::string::npos) << r.err;
}

TEST_F(ServoctlProcess, TheDevicesWordsCannotSteerTheOutput) {
    // A product string that would clear the screen; a name that would forge a
    // line, split a CSV row, run as a spreadsheet formula and break JSON.
    startServosim({"--product", "X\x1B[2J", "--name", "=1\n\r\xFF" "A"});
    const RunResult text = servoctl({"info"});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.err.find("Info:X\\x1B[2J\n"), std::string::npos) << text.err;
    EXPECT_NE(text.out.find("adapter: X\\x1B[2J\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("name: =1\\x0A\\x0D\\xFFA\n"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find('\x1B'), std::string::npos);

    const RunResult json = servoctl({"info", "--json"});
    EXPECT_NE(json.out.find("\"name\": \"=1\\\\x0A\\\\x0D\\\\xFFA\""), std::string::npos) << json.out;
    for (unsigned char c : json.out) EXPECT_LT(c, 0x80) << json.out;  // here: nothing but ASCII

    const auto svo = file("same.svo");
    ASSERT_EQ(servoctl({"read", "-o", svo}).status, 0);
    const RunResult station = servoctl({"batch", svo, "--count", "1", "--log", file("station.csv")});
    EXPECT_EQ(station.status, 0) << station.err;
    EXPECT_NE(station.out.find("#1  =1\\x0A\\x0D\\xFFA  "), std::string::npos) << station.out;
    const std::string csv = slurp(dir / "station.csv");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2) << csv;  // header and one row
    EXPECT_NE(csv.find(",\"'=1\\x0A\\x0D\\xFFA\","), std::string::npos) << csv;
}

TEST_F(ServoctlProcess, QuietKeepsStderrToErrors) {
    startServosim({});
    const RunResult ok = servoctl({"-q", "info"});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.err, "");
    EXPECT_NE(ok.out.find("servo: present"), std::string::npos) << ok.out;
    EXPECT_EQ(servoctl({"-q", "write", "--set", "angle=50", "--verify"}).err, "");

    startServosim({"--model", "855"});
    const RunResult refused = servoctl({"-q", "default"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err.rfind("Error: this servo does not know the Default command", 0), 0u) << refused.err;

    // A failing flow still says why: its last status line, and nothing before it.
    startServosim({"--silent-after", "2"});
    const RunResult failed = servoctl({"-q", "write", "--set", "angle=50"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "Error 02:Please check connect of module!\n");
}

TEST_F(ServoctlProcess, TraceShowsEveryReportInHex) {
    startServosim({});
    const RunResult toFile = servoctl({"--trace=" + file("trace.txt"), "info"});
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    const std::string trace = slurp(dir / "trace.txt");
    // The poll's identity request and the 850's answer (model code 3, firmware 01 06 02).
    EXPECT_NE(trace.find(" ms  -> identify         04 8A 00 00 04 00 00"), std::string::npos) << trace;
    EXPECT_NE(trace.find(" ms  <- identify         04 01 00 00 00 03 01 06 02 00"), std::string::npos) << trace;
    EXPECT_EQ(toFile.err.find("->"), std::string::npos);

    const RunResult toStderr = servoctl({"--trace", "info"});
    EXPECT_EQ(toStderr.status, 0);
    EXPECT_NE(toStderr.err.find(" ms  -> read-adapter     04 91 00 00 20 00"), std::string::npos) << toStderr.err;

    startServosim({"--silent-after", "1"});
    const RunResult silent = servoctl({"--trace", "info"});
    EXPECT_NE(silent.err.find(" ms  <- identify         (no reply)"), std::string::npos) << silent.err;
}

TEST_F(ServoctlProcess, UpdateSeesAnUnplugWhileTheQuestionWaits) {
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs script(1) for a terminal";
    // The identification line alone: nothing to send, so only the unplug can make it fail.
    writeFile("fw.txt", "@0102SRV850  \r\n");
    ASSERT_EQ(servoctl({"pack", file("fw.txt"), file("fw.sfw")}).status, 0);
    // A servo the poll does not know, so the module question is asked; the
    // adapter goes while it waits, and then the user answers y.
    writeFile("script.txt", "sleep 1500\nadapter-unplug\n");
    startServosim({"--fw", "010502", "--servo-script", file("script.txt")});
    const std::string command = quote(SERVOCTL_PATH) + " --device " + quote("unix:" + socket) + " update " +
                                quote(file("fw.sfw"));
    const std::string run = "(sleep 3; echo y) | script -qec " + quote(command) + " /dev/null >" +
                            quote(file("out.txt")) + " 2>&1; echo $? >" + quote(file("rc.txt"));
    std::system(run.c_str());
    int status = -1;
    std::ifstream(dir / "rc.txt") >> status;
    const std::string out = slurp(dir / "out.txt");
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("Update? [y/N] y"), std::string::npos) << out;
    EXPECT_NE(out.find("Adapter remove!"), std::string::npos) << out;
    EXPECT_EQ(out.find("Success Update!"), std::string::npos) << out;
}

TEST_F(ServoctlProcess, ProgressBarOnATerminalEndsFullOnSuccess) {
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs script(1) for a terminal";
    writeFile("fw.txt", "@0102SRV850  \r\n$0010\r\n:10100000000102030405060708090A0B0C0D0E0F68\r\n:00000001FF\r\n");
    ASSERT_EQ(servoctl({"pack", file("fw.txt"), file("fw.sfw")}).status, 0);
    const std::string command = quote(SERVOCTL_PATH) + " --device sim update " + quote(file("fw.sfw"));
    const std::string run = "script -qec " + quote(command) + " /dev/null </dev/null >" + quote(file("out.txt")) + " 2>&1";
    std::system(run.c_str());
    const std::string out = slurp(dir / "out.txt");
    EXPECT_NE(out.find("[" + std::string(40, '#') + "] 100%"), std::string::npos) << out;
    EXPECT_NE(out.find("Success Update!"), std::string::npos) << out;
}

TEST_F(ServoctlProcess, StationProgramsEachServoAndReportsTheOneThatFails) {
    const auto svo = tunedFile();
    writeFile("script.txt",
              "unplug\nsleep 300\nplug 850,name=ONE\nsleep 2000\nunplug\nsleep 1200\n"
              "plug 850,name=TWO,flip=4:1\nsleep 2000\nunplug\nsleep 1200\nplug 850,name=THREE\n");
    startServosim({"--servo-script", file("script.txt")});
    const RunResult r = servoctl({"batch", svo, "--count", "3", "--log", file("station.csv")});
    EXPECT_EQ(r.status, 1) << r.err;  // one servo failed
    std::istringstream out(r.out);
    std::string l1, l2, l3, total;
    std::getline(out, l1), std::getline(out, l2), std::getline(out, l3), std::getline(out, total);
    EXPECT_EQ(l1.rfind("#1  ONE ", 0), 0u) << r.out;
    EXPECT_NE(l1.find("V010602  2020/7/15  PASS"), std::string::npos) << l1;
    EXPECT_EQ(l2.rfind("#2  TWO ", 0), 0u) << r.out;
    EXPECT_NE(l2.find("FAIL verify: byte 4 reads back 0x79, 0x78 was written"), std::string::npos) << l2;
    EXPECT_EQ(l3.rfind("#3  THREE", 0), 0u) << r.out;
    EXPECT_NE(l3.find("PASS"), std::string::npos);
    EXPECT_EQ(total, "Total: 3 programmed, 2 passed, 1 failed");

    std::istringstream csv(slurp(dir / "station.csv"));
    std::string header, row;
    std::getline(csv, header);
    EXPECT_EQ(header, "time,count,name,firmware,date,settings,result");
    std::vector<std::string> rows;
    while (std::getline(csv, row)) rows.push_back(row);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NE(rows[0].find(",\"1\",\"ONE\",\"V010602\",\"2020/7/15\","), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find(",\"FAIL verify: byte 4 reads back 0x79, 0x78 was written\""), std::string::npos) << rows[1];
    // The same file gives the same settings hash on every servo.
    const auto hashOf = [](const std::string& line) { return line.substr(line.find("2020/7/15\",\"") + 12, 8); };
    EXPECT_EQ(hashOf(rows[0]), hashOf(rows[2]));
}

TEST_F(ServoctlProcess, StationEndsWithStatus3WhenTheAdapterGoes) {
    const auto svo = tunedFile();
    writeFile("script.txt", "sleep 2500\nadapter-unplug\n");
    startServosim({"--servo-script", file("script.txt")});
    const RunResult r = servoctl({"batch", svo, "--count", "5"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.out.find("Total: 1 programmed, 1 passed, 0 failed"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("Adapter remove!"), std::string::npos) << r.err;
}

TEST_F(ServoctlProcess, WriteVerifyCatchesAServoThatAltersWhatItStores) {
    const auto svo = tunedFile();
    startServosim({"--flip", "37:80"});
    const RunResult r = servoctl({"write", svo, "--verify"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Success write parameter!\nVerify: byte 37 reads back"), std::string::npos) << r.err;
    startServosim({});
    EXPECT_EQ(servoctl({"write", svo, "--verify"}).status, 0);
}

TEST_F(ServoctlProcess, ExitStatusOfEachFailureClass) {
    struct Case {
        const char* what;
        std::vector<std::string> servosim;  // empty: none running
        std::vector<std::string> args;
        int status;
        const char* message;  // on stderr
    };
    const Case cases[] = {
        {"unknown command", {}, {"frobnicate"}, 2, "Error: "},
        {"bad setting", {}, {"set", "x.svo", "angle=0"}, 2, "Error: "},
        {"missing file", {}, {"show", "missing.svo"}, 2, "Error: Cannot open file "},
        {"out of range", {""}, {"write", "--set", "angle=256"}, 2, "out of range"},
        {"no adapter", {}, {"info"}, 3, "Error: no programming adapter found"},
        {"adapter check fails", {"--mode", "5"}, {"info"}, 3, "Error: the adapter failed its check"},
        {"command fails", {"--model", "none"}, {"read"}, 1, "Error 02:Please check connect of module!"},
        {"default refused", {"--model", "none", "--noservo", "status0"}, {"default"}, 1, "Error! Can't set default!"},
        // Exchange 1 is the adapter check, 2 the poll, 3 on the plug-in read of the block.
        {"info, poll unanswered", {"--silent-after", "1"}, {"info"}, 1, "Error: the adapter did not answer the servo poll"},
        {"info, block unanswered", {"--silent-after", "2"}, {"info"}, 1, "Error: the servo did not answer the read"},
        {"read, poll unanswered", {"--silent-after", "1"}, {"read"}, 1, "Error 01:Please check connect of module!"},
        {"write, poll unanswered", {"--silent-after", "1"}, {"write", "x.svo"}, 1, "Error 05:Please check connect or module"},
        {"write --set, block unread", {"--silent-after", "2"}, {"write", "--set", "angle=50"}, 1,
         "Servo plug-in!\nError 02:Please check connect of module!\n"},
        {"write --set, no servo", {"--model", "none"}, {"write", "x.svo", "--set", "angle=50"}, 1,
         "Error: no servo this tool knows is in the adapter; nothing was written"},
        {"default on an 855", {"--model", "855"}, {"default"}, 1, "does not know the Default command"},
        {"default on an 850 of June 2020", {"--date", "2020-6-30"}, {"default"}, 1, "does not know the Default command"},
    };
    writeFile("x.svo", std::string(95, '\0'));
    const auto home = fs::current_path();
    fs::current_path(dir);  // the file names above are relative
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        servosim.reset();
        if (!c.servosim.empty()) {
            std::vector<std::string> args;
            for (const auto& a : c.servosim) if (!a.empty()) args.push_back(a);
            startServosim(args);
        }
        const RunResult r = servoctl(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Success"), std::string::npos) << r.err;
    }
    fs::current_path(home);
}

}  // namespace
