// servoctl as a user runs it: a separate process against servosim over a
// Unix socket, checked by its output and exit status.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "ServoctlProcess.h"

namespace {

using namespace servoctl_test;

TEST_F(ServoctlProcess, InfoPrintsTheAdapterAndServo) {
    // --product sets the adapter's product string and --name the servo's name; info prints both on
    // stdout, while stderr carries the adapter's status lines.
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
    // In text output each control or non-ASCII byte is printed as \xNN, so ESC comes out as four
    // plain characters and no raw ESC is left on stdout or stderr.
    EXPECT_NE(text.err.find("Info:X\\x1B[2J\n"), std::string::npos) << text.err;
    EXPECT_NE(text.out.find("adapter: X\\x1B[2J\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("name: =1\\x0A\\x0D\\xFFA\n"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find('\x1B'), std::string::npos);

    const RunResult json = servoctl({"info", "--json"});
    // In JSON, newline and CR take JSON escapes and the lone 0xFF byte, which is not valid UTF-8,
    // becomes U+FFFD, so every output byte is below 0x80.
    EXPECT_NE(json.out.find(R"("name":"=1\n\r\ufffdA")"), std::string::npos) << json.out;
    for (unsigned char c : json.out) EXPECT_LT(c, 0x80) << json.out;  // here: nothing but ASCII

    const auto svo = file("same.svo");
    ASSERT_EQ(servoctl({"read", "-o", svo}).status, 0);
    // One servo through the station: both its stdout line and its CSV row must carry the escaped
    // name.
    const RunResult station = servoctl({"batch", svo, "--count", "1", "--log", file("station.csv")});
    EXPECT_EQ(station.status, 0) << station.err;
    EXPECT_NE(station.out.find("#1  =1\\x0A\\x0D\\xFFA  "), std::string::npos) << station.out;
    const std::string csv = slurp(dir / "station.csv");
    // Exactly two newlines, a header and one row, shows the escaped CR and LF did not split the
    // row.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2) << csv;  // header and one row
    // The name field is quoted and begins with an apostrophe before '=', so a spreadsheet takes it
    // as text rather than a formula.
    EXPECT_NE(csv.find(",\"'=1\\x0A\\x0D\\xFFA\","), std::string::npos) << csv;
}

TEST_F(ServoctlProcess, QuietKeepsStderrToErrors) {
    startServosim({});
    // With -q a successful command leaves stderr empty, for info and for a verified write alike.
    const RunResult ok = servoctl({"-q", "info"});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.err, "");
    EXPECT_NE(ok.out.find("servo: present"), std::string::npos) << ok.out;
    EXPECT_EQ(servoctl({"-q", "write", "--set", "angle=50", "--verify"}).err, "");

    startServosim({"--model", "855"});
    const RunResult refused = servoctl({"-q", "default"});
    EXPECT_EQ(refused.status, 1);
    // rfind with position 0 checks that stderr begins with the error, with no status line before
    // it.
    EXPECT_EQ(refused.err.rfind("Error: this servo does not know the Default command", 0), 0u) << refused.err;

    // A failing flow still says why: its last status line, and nothing before it.
    startServosim({"--silent-after", "2"});
    const RunResult failed = servoctl({"-q", "write", "--set", "angle=50"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "Error 02:Please check connect of module!\n");
}

TEST_F(ServoctlProcess, TraceShowsEveryReportInHex) {
    startServosim({});
    // --trace=FILE sends the trace to that file alone; stderr shows no arrows.
    const RunResult toFile = servoctl({"--trace=" + file("trace.txt"), "info"});
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    const std::string trace = slurp(dir / "trace.txt");
    // The poll's identity request and the 850's answer (model code 3, firmware 01 06 02).
    EXPECT_NE(trace.find(" ms  -> identify         04 8A 00 00 04 00 00"), std::string::npos) << trace;
    EXPECT_NE(trace.find(" ms  <- identify         04 01 00 00 00 03 01 06 02 00"), std::string::npos) << trace;
    EXPECT_EQ(toFile.err.find("->"), std::string::npos);

    // A bare --trace writes the same lines to stderr.
    const RunResult toStderr = servoctl({"--trace", "info"});
    EXPECT_EQ(toStderr.status, 0);
    EXPECT_NE(toStderr.err.find(" ms  -> read-adapter     04 91 00 00 20 00"), std::string::npos) << toStderr.err;

    startServosim({"--silent-after", "1"});
    const RunResult silent = servoctl({"--trace", "info"});
    // After one exchange the simulator falls silent, and the unanswered identify is traced as "(no
    // reply)".
    EXPECT_NE(silent.err.find(" ms  <- identify         (no reply)"), std::string::npos) << silent.err;
}

TEST_F(ServoctlProcess, UpdateSeesAnUnplugWhileTheQuestionWaits) {
    // script(1) gives servoctl a terminal so that it asks its question; without it the test is
    // skipped.
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs script(1) for a terminal";
    // The identification line alone: nothing to send, so only the unplug can make it fail.
    writeFile("fw.txt", "@0102SRV850  \r\n");
    ASSERT_EQ(servoctl({"pack", file("fw.txt"), file("fw.sfw")}).status, 0);
    // A servo the poll does not know, so the module question is asked; the
    // adapter goes while it waits, and then the user answers y.
    writeFile("script.txt", "sleep 1500\nadapter-unplug\n");
    // The simulated adapter is unplugged 1500 ms in, while the question waits for its answer.
    startServosim({"--fw", "010502", "--servo-script", file("script.txt")});
    const std::string command = quote(SERVOCTL_PATH) + " --device " + quote("unix:" + socket) + " update " +
                                quote(file("fw.sfw"));
    // script -qec runs the command on a pseudo-terminal and passes on its exit status; the
    // typescript goes to /dev/null while the redirect collects the screen output, and "y" arrives
    // after 3 s, once the adapter has gone.
    const std::string run = "(sleep 3; echo y) | script -qec " + quote(command) + " /dev/null >" +
                            quote(file("out.txt")) + " 2>&1; echo $? >" + quote(file("rc.txt"));
    std::system(run.c_str());
    int status = -1;
    std::ifstream(dir / "rc.txt") >> status;
    const std::string out = slurp(dir / "out.txt");
    // Exit 1, the "y" echoed after the question, the unplug reported, and no success line.
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("Update? [y/N] y"), std::string::npos) << out;
    EXPECT_NE(out.find("Adapter remove!"), std::string::npos) << out;
    EXPECT_EQ(out.find("Success Update!"), std::string::npos) << out;
}

TEST_F(ServoctlProcess, ProgressBarOnATerminalEndsFullOnSuccess) {
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs script(1) for a terminal";
    // A small firmware: the identification line, one data record and an end record.
    writeFile("fw.txt", "@0102SRV850  \r\n$0010\r\n:10100000000102030405060708090A0B0C0D0E0F68\r\n:00000001FF\r\n");
    ASSERT_EQ(servoctl({"pack", file("fw.txt"), file("fw.sfw")}).status, 0);
    const std::string command = quote(SERVOCTL_PATH) + " --device sim update " + quote(file("fw.sfw"));
    const std::string run = "script -qec " + quote(command) + " /dev/null </dev/null >" + quote(file("out.txt")) + " 2>&1";
    std::system(run.c_str());
    const std::string out = slurp(dir / "out.txt");
    // A finished bar is 40 '#' characters followed by 100%.
    EXPECT_NE(out.find("[" + std::string(40, '#') + "] 100%"), std::string::npos) << out;
    EXPECT_NE(out.find("Success Update!"), std::string::npos) << out;
}

TEST_F(ServoctlProcess, StationProgramsEachServoAndReportsTheOneThatFails) {
    const auto svo = tunedFile();
    // ONE is plugged at 300 ms and unplugged 2000 ms later; after a 1200 ms gap comes TWO with
    // flip=4:1, then after the same pattern THREE.
    writeFile("script.txt",
              "unplug\nsleep 300\nplug 850,name=ONE\nsleep 2000\nunplug\nsleep 1200\n"
              "plug 850,name=TWO,flip=4:1\nsleep 2000\nunplug\nsleep 1200\nplug 850,name=THREE\n");
    startServosim({"--servo-script", file("script.txt")});
    const RunResult r = servoctl({"batch", svo, "--count", "3", "--log", file("station.csv")});
    // One failed servo gives exit 1, though the other two passed.
    EXPECT_EQ(r.status, 1) << r.err;  // one servo failed
    std::istringstream out(r.out);
    std::string l1, l2, difference, l3, total;
    // Five lines: one per servo, an indented line under the failing one, then the total.
    std::getline(out, l1), std::getline(out, l2), std::getline(out, difference), std::getline(out, l3),
        std::getline(out, total);
    EXPECT_EQ(l1.rfind("#1  ONE ", 0), 0u) << r.out;
    EXPECT_NE(l1.find("V010602  2020/7/15  PASS"), std::string::npos) << l1;
    EXPECT_EQ(l2.rfind("#2  TWO ", 0), 0u) << r.out;
    EXPECT_NE(l2.find("FAIL verify: byte 4 reads back 0x79, 0x78 was written"), std::string::npos) << l2;
    // The indented line names the setting that the byte TWO actually stored gives.
    EXPECT_EQ(difference, "      angle: 120 -> 121");  // the setting the servo holds otherwise
    EXPECT_EQ(l3.rfind("#3  THREE", 0), 0u) << r.out;
    EXPECT_NE(l3.find("PASS"), std::string::npos);
    EXPECT_EQ(total, "Total: 3 programmed, 2 passed, 1 failed");

    std::istringstream csv(slurp(dir / "station.csv"));
    std::string header, row;
    std::getline(csv, header);
    // The CSV header fixes the column order that the row checks below rely on.
    EXPECT_EQ(header, "time,count,name,firmware,date,settings,result,file,adapter,run");
    std::vector<std::string> rows;
    while (std::getline(csv, row)) rows.push_back(row);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NE(rows[0].find(",\"1\",\"ONE\",\"V010602\",\"2020/7/15\","), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find(",\"FAIL verify: byte 4 reads back 0x79, 0x78 was written\",\"" + svo + "\",\""),
              std::string::npos)
        << rows[1];
    // One run id on every row of the run.
    const auto runOf = [](const std::string& line) { return line.substr(line.rfind(",\"") + 2); };
    EXPECT_EQ(runOf(rows[0]), runOf(rows[2]));
    // The same file gives the same settings hash on every servo.
    const auto hashOf = [](const std::string& line) { return line.substr(line.find("2020/7/15\",\"") + 12, 8); };
    EXPECT_EQ(hashOf(rows[0]), hashOf(rows[2]));
}

TEST_F(ServoctlProcess, StationEndsWithStatus3WhenTheAdapterGoes) {
    const auto svo = tunedFile();
    // The adapter goes at 2500 ms, after the first servo is done.
    writeFile("script.txt", "sleep 2500\nadapter-unplug\n");
    startServosim({"--servo-script", file("script.txt")});
    const RunResult r = servoctl({"batch", svo, "--count", "5"});
    // Losing the adapter ends the whole batch with exit 3, and the total counts only the one servo
    // finished before it.
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.out.find("Total: 1 programmed, 1 passed, 0 failed"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("Adapter remove!"), std::string::npos) << r.err;
}

TEST_F(ServoctlProcess, WriteVerifyCatchesAServoThatAltersWhatItStores) {
    const auto svo = tunedFile();
    // --flip 37:80 makes the simulator alter byte 37 as it stores it, so the write reports success
    // and --verify then catches the readback; the same file on an unaltered simulator passes.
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
        // {""} starts a simulator with no arguments, since empty strings are dropped when the
        // arguments are built below.
        std::vector<std::string> servosim;  // empty: none running
        std::vector<std::string> args;
        int status;
        const char* message;  // on stderr
    };
    const Case cases[] = {
        {"unknown command", {}, {"frobnicate"}, 2, "Error: "},
        {"bad setting", {}, {"set", "x.svo", "angle=0"}, 2, "Error: "},
        {"missing file", {}, {"show", "missing.svo"}, 2, "Error: Cannot open file "},
        {"station given no parameter file", {}, {"batch", "short.svo"}, 2, ": it holds 3 bytes; a parameter file"},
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
    // x.svo has the 95 bytes a parameter file needs; short.svo has 3, for the station case.
    writeFile("x.svo", std::string(95, '\0'));
    writeFile("short.svo", "abc");
    const auto home = fs::current_path();
    // The case table uses relative names, so the test runs inside dir and returns home at the end.
    fs::current_path(dir);  // the file names above are relative
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without the previous case's simulator, so cases with an empty servosim
        // list find no adapter.
        servosim.reset();
        if (!c.servosim.empty()) {
            std::vector<std::string> args;
            for (const auto& a : c.servosim) if (!a.empty()) args.push_back(a);
            startServosim(args);
        }
        const RunResult r = servoctl(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // No failure class may print any Success line.
        EXPECT_EQ(r.err.find("Success"), std::string::npos) << r.err;
    }
    fs::current_path(home);
}

TEST_F(ServoctlProcess, NothingButAParameterFileReachesTheServo) {
    startServosim({});
    ASSERT_EQ(servoctl({"read", "-o", file("before.svo")}).status, 0);
    writeFile("empty.svo", "");
    writeFile("three.svo", "abc");
    // A text of arbitrary size stands as a file that is plainly no parameter file; its exact byte
    // count must appear in the message.
    const std::string passwd = "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n";
    writeFile("passwd", passwd);
    const std::pair<std::string, std::string> files[] = {
        {"empty.svo", "it holds 0 bytes"},
        {"three.svo", "it holds 3 bytes"},
        {"passwd", "it holds " + std::to_string(passwd.size()) + " bytes"},
    };
    for (const auto& [name, holds] : files) {
        SCOPED_TRACE(name);
        // Every file not exactly 95 bytes is refused with exit 2 by write, show and set alike.
        const RunResult r = servoctl({"write", file(name), "--verify"});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("Error: Cannot open file " + file(name) + ": " + holds +
                             "; a parameter file holds exactly 95.\n"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("Success write parameter!"), std::string::npos) << r.err;
        EXPECT_EQ(servoctl({"show", file(name)}).status, 2);
        EXPECT_EQ(servoctl({"set", file(name), "angle=120"}).status, 2);
    }
    // set left three.svo as it was, and the servo's block is unchanged afterwards.
    EXPECT_EQ(slurp(dir / "three.svo"), "abc");  // set left it alone
    ASSERT_EQ(servoctl({"read", "-o", file("after.svo")}).status, 0);
    EXPECT_EQ(slurp(dir / "after.svo"), slurp(dir / "before.svo"));
}

TEST_F(ServoctlProcess, NoCommandWaitsOnAFifoOrReadsADevice) {
    startServosim({});
    // A FIFO with no writer: opening it for reading would block.
    ASSERT_EQ(::mkfifo(file("pipe").c_str(), 0600), 0);
    const std::vector<std::vector<std::string>> commands = {
        {"show", file("pipe")},           {"set", file("pipe"), "angle=120"},
        {"write", file("pipe")},          {"unpack", file("pipe"), file("unpacked.txt")},
        {"pack", file("pipe"), file("packed.sfw")}, {"show", "/dev/zero"},
        {"write", "/dev/zero"},           {"unpack", "/dev/zero", file("unpacked.txt")},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        // A command that waits on the FIFO is ended after 20 s with status 124.
        const RunResult r = servoctl(args, "", "timeout 20");
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(args[1]), std::string::npos) << r.err;
        // /dev/zero must be refused as a device and the pipe as a named pipe; each message names
        // the path.
        EXPECT_NE(r.err.find(args[1] == "/dev/zero" ? "it is a device" : "it is a named pipe (FIFO)"),
                  std::string::npos)
            << r.err;
    }
    // leftovers lists files in dir other than those named; an empty list means no output or
    // temporary file was created.
    EXPECT_EQ(leftovers({"adapter.sock", "pipe", "out.txt", "err.txt", "rc.txt"}), std::vector<std::string>{});
}

TEST_F(ServoctlProcess, PackAndUnpackWriteOnlyRegularFiles) {
    makeFirmware("fw.txt", "fw.sfw", 3);
    // A symlink to /dev/null and a directory: both must be refused as outputs.
    fs::create_symlink("/dev/null", dir / "null.txt");
    fs::create_directory(dir / "folder");
    for (const auto& [command, input] : {std::pair{"unpack", "fw.sfw"}, std::pair{"pack", "fw.txt"}}) {
        for (const char* output : {"null.txt", "folder"}) {
            SCOPED_TRACE(std::string(command) + " to " + output);
            const RunResult r = servoctl({command, file(input), file(output)});
            EXPECT_EQ(r.status, 2);
            EXPECT_NE(r.err.find("Error: cannot write " + file(output) + ": it is a " +
                                 (output == std::string("folder") ? "folder" : "device") + ", not a regular file"),
                      std::string::npos)
                << r.err;
        }
    }
    // The symlink is still a symlink and /dev/null still a character device, so nothing was
    // replaced.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "null.txt")));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // Standard output goes to a file here; replacing that file would leave
    // the stream writing to a file without a name.
    const RunResult toStdout = servoctl({"unpack", file("fw.sfw"), "/dev/stdout"});
    EXPECT_EQ(toStdout.status, 2);
    EXPECT_NE(toStdout.err.find("Error: cannot write /dev/stdout: it is standard output or error"), std::string::npos)
        << toStdout.err;
    // "-" is standard output.
    const RunResult r = servoctl({"unpack", file("fw.sfw"), "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, slurp(dir / "fw.txt"));
    EXPECT_EQ(leftovers({"adapter.sock", "fw.txt", "fw.sfw", "null.txt", "folder", "out.txt", "err.txt", "rc.txt"}),
              std::vector<std::string>{});
}

// Run as an ordinary user (nobody), the commands must not replace a file
// that user may not write, nor take a file over from its owner.
TEST_F(ServoctlProcess, AnOrdinaryUserCannotReplaceWhatTheyMayNotWrite) {
    // Needs root to become another user, and a working setpriv.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    if (std::system("setpriv --reuid=65534 --regid=65534 --clear-groups true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "setpriv cannot change the user here";
    }
    // Anyone may write dir, so the refusals below come from the file checks and not from the
    // folder.
    fs::permissions(dir, fs::perms::all);  // a folder anyone may write
    const std::string old(95, '\x42');
    writeFile("mine-readonly.svo", old);
    // mine-readonly.svo belongs to nobody (65534) but is read-only, 0444; roots.svo and roots.txt
    // belong to root.
    ASSERT_EQ(::chown(file("mine-readonly.svo").c_str(), 65534, 65534), 0);
    fs::permissions(dir / "mine-readonly.svo", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    writeFile("roots.svo", old);  // root's, 0644
    makeFirmware("fw.txt", "fw.sfw", 2);
    writeFile("roots.txt", old);
    const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    const std::vector<std::vector<std::string>> commands = {
        {"set", file("mine-readonly.svo"), "angle=120"},
        {"set", file("roots.svo"), "angle=120"},
        {"unpack", file("fw.sfw"), file("roots.txt")},
    };
    for (const auto& args : commands) {
        // unpack's target is its output file, args[2]; set's is the file it edits, args[1].
        const std::string target = args[0] == "unpack" ? args[2] : args[1];
        SCOPED_TRACE(args[0] + " " + target);
        struct stat before{};
        ASSERT_EQ(::stat(target.c_str(), &before), 0);
        // The third argument runs servoctl through setpriv as nobody.
        const RunResult r = servoctl(args, "", asNobody);
        EXPECT_EQ(r.status, 1);
        const std::string expected = args[0] == "set" ? "Error: Cannot create file " + target + ".\n"
                                                      : "Error: cannot write " + target + ": permission denied";
        EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
        struct stat after{};
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        // Same inode, same owner and same content: the file was neither replaced nor taken over.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(slurp(target), old);
    }
    EXPECT_EQ(leftovers({"adapter.sock", "mine-readonly.svo", "roots.svo", "fw.txt", "fw.sfw", "roots.txt",
                         "out.txt", "err.txt", "rc.txt"}),
              std::vector<std::string>{});
}

// A write cut short by the file-size limit is a failure like any other: a
// clear message, the old file kept, no temporary file left.
TEST_F(ServoctlProcess, AFileSizeLimitEndsAsAClearError) {
    makeFirmware("fw.txt", "fw.sfw", 60);  // some 2.6 KB
    const std::string oldSvo(95, '\x42');
    writeFile("kept.svo", oldSvo);
    writeFile("kept.txt", "the old text");
    writeFile("kept.sfw", "the old firmware");
    struct Case {
        int blocks;
        std::vector<std::string> args;
        std::string kept, message;
    };
    // blocks is the file-size limit each case runs under; each must fail with exit 1 and a message
    // naming the file.
    const Case cases[] = {
        {0, {"set", file("kept.svo"), "angle=120"}, "kept.svo", "Error: Cannot write file " + file("kept.svo") + "."},
        {1, {"unpack", file("fw.sfw"), file("kept.txt")}, "kept.txt", "Error: cannot write " + file("kept.txt")},
        {1, {"pack", file("fw.txt"), file("kept.sfw")}, "kept.sfw", "Error: cannot write " + file("kept.sfw")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const std::string old = slurp(dir / c.kept);
        const RunResult r = servoctlWithFileSizeLimit(c.blocks, c.args);
        EXPECT_EQ(r.status, 1) << r.err;  // not ended by SIGXFSZ (128 + 25)
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The old content survives the failed write.
        EXPECT_EQ(slurp(dir / c.kept), old);
    }
    // No temporary file is left in dir after any case.
    EXPECT_EQ(leftovers({"fw.txt", "fw.sfw", "kept.svo", "kept.txt", "kept.sfw", "out.txt", "err.txt", "rc.txt"}),
              std::vector<std::string>{});
}

}  // namespace
