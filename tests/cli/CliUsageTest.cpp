// servoctl's usage errors: reported before any device is opened, with exit
// status 2, and with a suggestion when the name typed is close to a real one.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "ServoctlProcess.h"

namespace {

using namespace servoctl_test;

// Counts matches that do not overlap: each search starts again just past the end of the previous
// match, so "aa" is counted once in "aaa".
std::size_t occurrences(const std::string& text, const std::string& word) {
    std::size_t count = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++count;
    return count;
}

// Every case runs on the simulated adapter with a trace file: the device is
// opened (and the trace file created) only once the arguments are all good.
TEST_F(ServoctlProcess, UsageErrorsComeBeforeTheDeviceIsOpened) {
    // The valid parameter file is made before the loop and without --trace, so the device use it
    // needs leaves no trace file for the first case to find.
    const auto svo = tunedFile();
    // A three-byte file: the --verify case expects the error to give this size against the 95
    // bytes a parameter file must hold.
    writeFile("short.svo", "abc");
    // The firmware file exists, so the update case below can only fail on its --key value and not
    // on opening the file.
    writeFile("fw.sfw", std::string(32, 'x'));
    // A settings document cut off after its comma. The text is 13 characters long, so the expected
    // parse error at column 14 points just past its end.
    writeFile("broken.json", "{\"format\": 1,");
    // A well-formed document for model 760, for which the expected message says the program knows
    // no settings.
    writeFile("model760.json", R"({"format": 1, "model": 760, "settings": {}})");
    // A model 855 document. Paired with --set angle=20, the expected error says angle belongs to
    // model 850 only.
    writeFile("compact.json", R"({"format": 1, "model": 855, "settings": {"pwm": 150}})");
    // A folder with a settings document's name, so the error must come from the check on what the
    // path is, not from parsing.
    fs::create_directory(dir / "folder.json");
    fs::create_directory(dir / "folder");
    // A named pipe used as a log. mkfifo returns 0 on success. Opening a FIFO for writing waits
    // for a reader, so the log check must refuse it by its kind before opening it for appending.
    ASSERT_EQ(::mkfifo(file("pipe.csv").c_str(), 0600), 0);
    // A log with the seven-column header. The case expects a refusal because its columns differ
    // from the ten now required.
    writeFile("old.csv",
              "time,count,name,firmware,date,settings,result\n\"t\",\"1\",\"A\",\"V1\",\"d\",\"h\",\"PASS\"\n");
    // The shape before the adapter column.
    writeFile("noadapter.csv", "time,count,name,firmware,date,settings,result,file,run\n"
                               "\"t\",\"1\",\"A\",\"V1\",\"d\",\"h\",\"PASS\",\"a.svo\",\"r1\"\n");
    // The last row stops inside a quoted field, with no closing quote and no newline.
    writeFile("cut.csv", "time,count,name,firmware,date,settings,result,file,adapter,run\n\"t\",\"1\",\"A");
    // The header is right, but the last row's count field holds "one".
    writeFile("nocount.csv", "time,count,name,firmware,date,settings,result,file,adapter,run\n\"t\",\"one\"\n");
    // The header the refusal messages quote as the one a log must have: ten names, with the run id
    // last.
    const std::string logColumns = "time,count,name,firmware,date,settings,result,file,adapter,run";
    // Status defaults to 2 and device to "sim", so most cases give only their arguments and the
    // stderr text. The few that differ set the rest.
    struct Case {
        std::vector<std::string> args;
        std::string message;  // on stderr
        int status = 2;
        std::string device = "sim";
    };
    // Each message is matched as a substring of stderr, so some cases hold only the part that
    // tells them apart, such as a bare "Error: ".
    const Case cases[] = {
        {{"write", "--set", "angel=120"}, "Error: unknown setting 'angel'; did you mean 'angle'?\n"},
        {{"write", "--set", "l3-pwm=20"}, "Error: value '20' for l3-pwm is out of range"},
        {{"write", "--set", "angle=many"}, "Error: invalid value 'many' for angle: expected an integer"},
        {{"write", "--set", "angle"}, "Error: 'angle' is not NAME=VALUE"},
        {{"write", svo, "--set", "ssr=maybe"}, "Error: invalid value 'maybe' for ssr"},
        {{"write", file("missing.svo")}, "Error: Cannot open file " + file("missing.svo")},
        {{"write", file("short.svo"), "--verify"}, "it holds 3 bytes; a parameter file holds exactly 95."},
        {{"write", svo, "--verfy"}, "Error: unknown option '--verfy'; did you mean '--verify'?\n"},
        {{"write"}, "Error: write needs a FILE.svo, a SETTINGS.json or --set NAME=VALUE"},
        {{"write", file("broken.json")}, "Error: Cannot open file " + file("broken.json") +
                                              ": it is no settings document: parse error at line 1, column 14"},
        {{"write", file("model760.json")}, ": it is no settings document: model 760 has no settings this program knows."},
        {{"write", file("folder.json")}, "it is a folder, not a settings document."},
        {{"write", file("compact.json"), "--set", "angle=20"},
         "Error: 'angle' is a setting of model 850, not of model 855"},
        {{"set", svo, "--from", file("broken.json")}, "Error: Cannot open file " + file("broken.json")},
        {{"set", svo}, "Error: set needs NAME=VALUE or --from SETTINGS.json"},
        {{"diff", svo, file("missing.json")}, "Error: Cannot open file " + file("missing.json")},
        {{"read", "-o", file("folder")},
         "Error: Cannot create file " + file("folder") + ": it is a folder, not a regular file."},
        // Not a usage error but a failure, found before the device all the same.
        {{"read", "-o", file("no-such-folder/x.svo")}, "Error: Cannot create file " + file("no-such-folder/x.svo"), 1},
        {{"read", "extra"}, "Error: The following argument was not expected: extra"},
        {{"default", "--yes"}, "Error: unknown option '--yes' (servoctl default --help lists them)\n"},
        {{"info", "--jsn"}, "Error: unknown option '--jsn'; did you mean '--json'?\n"},
        {{"batch"}, "Error: file is required"},
        {{"batch", svo, "--count", "many"}, "Error: "},
        {{"batch", svo, "--log", file("folder")}, "Error: cannot append to " + file("folder") + ": it is a folder"},
        {{"batch", svo, "--log", file("pipe.csv")},
         "Error: cannot append to " + file("pipe.csv") + ": it is a named pipe"},
        {{"batch", svo, "--log", file("old.csv")},
         "Error: cannot append to " + file("old.csv") + ": its columns are not " + logColumns +
             "; give --log a new file"},
        {{"batch", svo, "--log", file("noadapter.csv")},
         "Error: cannot append to " + file("noadapter.csv") + ": its columns are not " + logColumns +
             "; give --log a new file"},
        {{"batch", svo, "--log", file("cut.csv")},
         "Error: cannot append to " + file("cut.csv") + ": its last row is cut short"},
        {{"batch", svo, "--log", file("nocount.csv")}, ": the count of its last row is not a number"},
        {{"batch", svo, "--update", file("missing.sfw")}, "Error: cannot open file " + file("missing.sfw")},
        {{"update", file("fw.sfw"), "--key", "12"}, "Error: --key needs exactly 32 hexadecimal digits"},
        {{"update"}, "Error: file is required"},
        {{"info"}, "Error: device URI 'sim:model=999'", 2, "sim:model=999"},
    };
    // Each case passes --trace with this path. If the file is absent afterwards, servoctl stopped
    // before opening the device.
    const auto trace = file("trace.txt");
    for (const auto& c : cases) {
        // The global --trace option goes in front of the command and its own arguments.
        std::vector<std::string> args = {"--trace=" + trace};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Failures are labelled with the command and its first argument, as a command alone does
        // not tell the cases apart.
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : std::string()));
        // A command that waits (on the FIFO, for a servo) is ended after 20 s with status 124.
        const RunResult r = servoctl(args, c.device, "timeout 20");
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Besides the trace file, stderr must not hold the "Adapter plug-in!" text.
        EXPECT_EQ(r.err.find("Adapter plug-in!"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(trace)) << "the device was opened";
        // Removing the file keeps a case that did open the device from also failing every case
        // after it.
        fs::remove(trace);
    }
    // The control run: a valid command with the same --trace must create the file, which shows the
    // checks in the loop could have failed.
    EXPECT_EQ(servoctl({"--trace=" + trace, "info"}, "sim").status, 0);
    EXPECT_TRUE(fs::exists(trace));  // the check above can see an opened device
    // Had the refused log been upgraded to the new columns, its header would now hold ",file,run".
    EXPECT_EQ(slurp(dir / "old.csv").find(",file,run"), std::string::npos);  // the refused log was left alone
}

// No servosim is started here, so the default device is a socket nobody listens on. Exit status 2
// with these messages shows each name is rejected before any connection is tried. A name with no
// close match gets the pointer to --help instead of a suggestion.
TEST_F(ServoctlProcess, MistypedNamesGetASuggestion) {
    const auto svo = tunedFile();
    struct Case {
        std::vector<std::string> args;
        std::string error;  // the whole of stderr's first line
    };
    const Case cases[] = {
        {{"set", svo, "angel=120"}, "Error: unknown setting 'angel'; did you mean 'angle'?"},
        {{"set", svo, "Soft_Strat=on"}, "Error: unknown setting 'Soft_Strat'; did you mean 'soft-start'?"},
        {{"set", svo, "l4-pwm=50"}, "Error: unknown setting 'l4-pwm'; did you mean 'l1-pwm'?"},
        {{"set", svo, "zz=1"}, "Error: unknown setting 'zz' (servoctl --help lists them)"},
        {{"set", svo, "colour=red"}, "Error: unknown setting 'colour' (servoctl --help lists them)"},
        {{"set", "--model", "855", svo, "angle=120"},
         "Error: 'angle' is a setting of model 850, not of model 855 (servoctl --help lists them)"},
        {{"inf"}, "Error: unknown command 'inf'; did you mean 'info'?"},
        {{"--timeout", "900", "wirte", svo}, "Error: unknown command 'wirte'; did you mean 'write'?"},
        {{"unpak", "a", "b"}, "Error: unknown command 'unpak'; did you mean 'unpack'?"},
        {{"frobnicate"}, "Error: unknown command 'frobnicate' (servoctl --help lists them)"},
        {{"--devise", "sim", "info"}, "Error: unknown option '--devise'; did you mean '--device'?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const RunResult r = servoctl(c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        // When stderr has no newline, find returns npos and substr keeps the whole text.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.error) << r.err;
    }
}

// Each bad value must name its setting exactly once on stderr, however many layers report the
// error.
TEST_F(ServoctlProcess, AValueErrorNamesTheSettingOnce) {
    const auto svo = tunedFile();
    const std::vector<std::string> assignments = {"l3-pwm=21", "angle=300", "ssr=maybe", "sensitivity=extreme"};
    for (const auto& a : assignments) {
        SCOPED_TRACE(a);
        const RunResult r = servoctl({"set", svo, a});
        EXPECT_EQ(r.status, 2) << r.err;
        // The setting's name is the text before '='; "l3-pwm=21" gives "l3-pwm".
        const std::string name = a.substr(0, a.find('='));
        EXPECT_EQ(occurrences(r.err, name), 1u) << r.err;
    }
    // A control the editor has disabled: the setting's own reason, once.
    const RunResult disabled = servoctl({"set", svo, "overload=off", "l1-pwm=50"});
    EXPECT_EQ(disabled.status, 2) << disabled.err;
    EXPECT_NE(disabled.err.find("Error: l1-pwm cannot be changed while"), std::string::npos) << disabled.err;
    EXPECT_EQ(occurrences(disabled.err, "l1-pwm"), 1u) << disabled.err;
}

}  // namespace
