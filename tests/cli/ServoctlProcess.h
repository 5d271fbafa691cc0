// The fixture of the servoctl process tests: servoctl run as a user runs it,
// a separate process against servosim over a Unix socket, checked by its
// output and exit status.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "sim/ChildProcess.h"

namespace servoctl_test {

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

    // The command line that runs servoctl with the given arguments; --device
    // unix:<socket> unless `device` is given.
    std::string commandLine(const std::vector<std::string>& args, const std::string& device = "") const {
        std::string cmd = quote(SERVOCTL_PATH) + " --timeout 2000 --device " +
                          quote(device.empty() ? "unix:" + socket : device);
        for (const auto& a : args) cmd += " " + quote(a);
        return cmd;
    }

    // Runs servoctl; `wrapper` (such as "timeout 20") goes in front of it.
    RunResult servoctl(const std::vector<std::string>& args, const std::string& device = "",
                       const std::string& wrapper = "") {
        const auto out = dir / "out.txt", err = dir / "err.txt";
        return shell(wrapper + " " + commandLine(args, device) + " >" + quote(out.string()) + " 2>" +
                     quote(err.string()) + " </dev/null");
    }

    // Runs servoctl with the largest file it may write lowered to `blocks`
    // (of the shell's ulimit unit). Its messages go through a pipe, which the
    // limit does not bind, so they still come out.
    RunResult servoctlWithFileSizeLimit(int blocks, const std::vector<std::string>& args) {
        const auto err = dir / "err.txt", rc = dir / "rc.txt";
        const std::string cmd = "{ (ulimit -f " + std::to_string(blocks) + " && exec " + commandLine(args) +
                                " 2>&1 >/dev/null </dev/null); echo $? >" + quote(rc.string()) + "; } | cat >" +
                                quote(err.string());
        std::system(cmd.c_str());
        RunResult r;
        std::ifstream(rc) >> r.status;
        r.err = slurp(err);
        return r;
    }

    // Runs a shell command whose output went to out.txt and err.txt.
    RunResult shell(const std::string& command) {
        const auto rc = dir / "rc.txt";
        std::system((command + "; echo $? >" + quote(rc.string())).c_str());
        RunResult r;
        std::ifstream(rc) >> r.status;
        r.out = slurp(dir / "out.txt");
        r.err = slurp(dir / "err.txt");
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
    // Names in the folder that no test put there: temporary files left behind.
    std::vector<std::string> leftovers(const std::vector<std::string>& expected) const {
        std::vector<std::string> extra;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const auto name = entry.path().filename().string();
            if (std::find(expected.begin(), expected.end(), name) == expected.end()) extra.push_back(name);
        }
        return extra;
    }
    // A firmware text of `lines` data records, and its packed form.
    void makeFirmware(const std::string& text, const std::string& sfw, int lines) {
        std::string body = "@1A2BSERVO   \n";
        for (int i = 0; i < lines; ++i) body += ":10000000000102030405060708090A0B0C0D0E0F78\n";
        writeFile(text, body);
        ASSERT_EQ(servoctl({"pack", file(text), file(sfw)}).status, 0);
    }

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

}  // namespace servoctl_test
