// Settings documents (read --json, write SETTINGS.json, set --from), diff, and
// errors as JSON, through servoctl against the simulator.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "ServoctlProcess.h"

namespace {

using namespace servoctl_test;

// A random block; its level bytes lie in the range a user may type, so that
// another servo can be given its settings.
std::string randomBlockHex(std::mt19937& random) {
    // Builds the block as two uppercase hex digits per byte, 95 bytes in all, so 190 characters;
    // drawing from the caller's seeded generator makes each call give a new block while the whole
    // run stays repeatable.
    std::string hex;
    for (int i = 0; i < 95; ++i) {
        int byte = static_cast<int>(random() % 256);
        // Bytes 53, 55 and 57 get 75 plus 0..180, so 75..255; bytes 54, 56 and 58 get 0..102;
        // every other byte may be anything from 0 to 255.
        if (i == 53 || i == 55 || i == 57) byte = 75 + static_cast<int>(random() % 181);  // level powers
        if (i == 54 || i == 56 || i == 58) byte = static_cast<int>(random() % 103);        // level times
        char two[3];
        // The byte is always 0..255, so "%02X" always fits its two digits and the terminator into
        // the three-char buffer.
        std::snprintf(two, sizeof two, "%02X", byte);
        hex += two;
    }
    return hex;
}

// Adds one helper to ServoctlProcess, which supplies servosim, servoctl, writeFile, file and
// slurp.
class SettingsDocuments : public ServoctlProcess {
protected:
    // servoctl's stdout into a file of the test folder.
    void capture(const std::vector<std::string>& args, const std::string& name) {
        const RunResult r = servoctl(args);
        // A failing servoctl stops the capture with its stderr shown, so no file is written from a
        // failed run.
        ASSERT_EQ(r.status, 0) << r.err;
        writeFile(name, r.out);
    }
};

TEST_F(SettingsDocuments, ReadAndWriteBackChangeNoByteAndAnotherServosSettingsAreHeld) {
    // Seed 5 fixes every block, so each of the eight rounds (two models times four) repeats
    // exactly from run to run.
    std::mt19937 random(5);
    for (const char* model : {"850", "855"}) {
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(std::string(model) + " round " + std::to_string(round));
            // The first random servo is only used to produce other.json; its settings go on to a
            // second servo below.
            startServosim({"--model", model, "--block", randomBlockHex(random)});
            capture({"read", "--json"}, "other.json");

            startServosim({"--model", model, "--block", randomBlockHex(random)});
            // own.json and before.svo both record the second servo, so the write below should find
            // nothing to change.
            capture({"read", "--json"}, "own.json");
            ASSERT_EQ(servoctl({"read", "-o", file("before.svo")}).status, 0);
            // Writing a servo's own document back must exit 0, say there is nothing to write, and
            // leave the block byte-identical, as after.svo against before.svo shows.
            const RunResult same = servoctl({"write", file("own.json")});
            EXPECT_EQ(same.status, 0) << same.err;
            EXPECT_NE(same.err.find("Nothing to write: the servo holds these settings already.\n"), std::string::npos)
                << same.err;
            ASSERT_EQ(servoctl({"read", "-o", file("after.svo")}).status, 0);
            EXPECT_EQ(slurp(file("after.svo")), slurp(file("before.svo")));
            // diff exits 0 when the document and the servo agree.
            EXPECT_EQ(servoctl({"diff", file("own.json"), "servo"}).status, 0);

            // The first servo's settings, written with --verify onto the second, must then diff as
            // equal with empty stdout: the level bytes drawn in randomBlockHex keep every value
            // writable.
            const RunResult other = servoctl({"write", file("other.json"), "--verify"});
            EXPECT_EQ(other.status, 0) << other.err;
            const RunResult held = servoctl({"diff", file("other.json"), "servo"});
            EXPECT_EQ(held.status, 0) << held.out << held.err;
            EXPECT_EQ(held.out, "");
        }
    }
}

TEST_F(SettingsDocuments, SetFromADocumentAndTypedValues) {
    startServosim({});
    const auto svo = file("a.svo");
    ASSERT_EQ(servoctl({"read", "-o", svo}).status, 0);
    // a.json is show's JSON of the file just read, so it names exactly the values a.svo holds.
    capture({"show", svo, "--json"}, "a.json");
    const std::string before = slurp(svo);

    // The file's own values, also one outside the typing range (l3-pwm 20 %): nothing changes.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"set", svo, "--from", file("a.json")},
                                                 std::vector<std::string>{"set", svo, "l3-pwm=20.0", "angle=128"}}) {
        // Both forms must exit 0, report nothing to change and leave the file byte-identical: the
        // document came from this file, and l3-pwm=20.0 and angle=128 are the values it holds,
        // though 20 lies outside the typing range.
        const RunResult r = servoctl(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("Nothing to change: " + svo + " holds these settings already.\n"), std::string::npos) << r.err;
        EXPECT_EQ(slurp(svo), before);
    }
    // A typed 21 is refused with exit 2 and the range 29..100, while 20.0 above passed only
    // because it matched what the file already held.
    const RunResult outside = servoctl({"set", svo, "l3-pwm=21"});
    EXPECT_EQ(outside.status, 2);
    EXPECT_NE(outside.err.find("Error: value '21' for l3-pwm is out of range 29..100"), std::string::npos) << outside.err;

    // A typed time is rounded to what its byte can hold and the rounding is reported: 2.0 s is
    // stored as 1.938 s, and show then prints 1.938 s.
    const RunResult stored = servoctl({"set", svo, "l1-time=2.0"});
    EXPECT_EQ(stored.status, 0) << stored.err;
    EXPECT_NE(stored.err.find("l1-time: 2.0 s stored as 1.938 s\n"), std::string::npos) << stored.err;
    const RunResult shown = servoctl({"show", svo});
    EXPECT_NE(shown.out.find("l1-time: 1.938 s\n"), std::string::npos) << shown.out;

    // Another model's document does not fit this file.
    writeFile("compact.json", R"({"format": 1, "model": 855, "settings": {"pwm": 150}})");
    // --model 850 against a model-855 document exits 2 with a message naming both models.
    const RunResult wrongModel = servoctl({"set", svo, "--model", "850", "--from", file("compact.json")});
    EXPECT_EQ(wrongModel.status, 2);
    EXPECT_NE(wrongModel.err.find("holds the settings of a model 855 servo, not of a model 850"), std::string::npos)
        << wrongModel.err;
}

// On an 855 simulator an 850 document is refused with exit 2; no "Success write parameter!" on
// stderr shows the write never began.
TEST_F(SettingsDocuments, WriteRefusesADocumentOfAnotherModelBeforeWriting) {
    startServosim({"--model", "855"});
    writeFile("standard.json", R"({"format": 1, "model": 850, "settings": {"angle": 100}})");
    const RunResult r = servoctl({"write", file("standard.json")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("holds the settings of a model 850 servo; the servo in the adapter is a model 855; nothing "
                         "was written"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("Success write parameter!"), std::string::npos) << r.err;
}

TEST_F(SettingsDocuments, DiffNamesEverySettingThatDiffers) {
    startServosim({});
    const auto a = file("a.svo");
    ASSERT_EQ(servoctl({"read", "-o", a}).status, 0);
    writeFile("b.json", R"({"format": 1, "model": 850, "settings": {"angle": 100, "soft-start": true,
        "sensitivity": "low", "l1-pwm": 60.1, "overload": true}})");

    // Exit 1 means differences were found; 0 means equal (as for a against a below), 2 that the
    // two cannot be compared.
    const RunResult text = servoctl({"diff", a, file("b.json")});
    EXPECT_EQ(text.status, 1) << text.err;
    // l1-pwm 60.1 % is stored as the byte of 60.0 %: the same.
    // The document names some settings: only those are compared.
    EXPECT_EQ(text.out, "angle: 128 -> 100\nsensitivity: high -> low\nsoft-start: off -> on\n");

    // With the arguments swapped, "a" is now the document and "b" the file, so each pair reads
    // reversed; the settings come in the same order as in the text output.
    const RunResult json = servoctl({"diff", file("b.json"), a, "--json"});
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(json.out, R"({"equal":false,"differences":[{"setting":"angle","a":100,"b":128},)"
                        R"({"setting":"sensitivity","a":"low","b":"high"},{"setting":"soft-start","a":true,"b":false}]})"
                        "\n");
    // l3-pwm 20.1 lands on the stored byte, as 60.1 did above, so only l2-time differs: the
    // document's 6.0 against the file's 6.12.
    writeFile("c.json", R"({"format": 1, "model": 850, "settings": {"l2-time": 6.0, "l3-pwm": 20.1}})");
    const RunResult levels = servoctl({"diff", a, file("c.json"), "--json"});
    EXPECT_EQ(levels.out, R"({"equal":false,"differences":[{"setting":"l2-time","a":6.12,"b":6.0}]})"
                          "\n");

    EXPECT_EQ(servoctl({"diff", a, a}).status, 0);
    // Forcing --model 855 onto an 850 file and an 850 document makes them incomparable: exit 2.
    const RunResult models = servoctl({"diff", a, file("b.json"), "--model", "855"});
    EXPECT_EQ(models.status, 2);
    EXPECT_NE(models.err.find("they cannot be compared"), std::string::npos) << models.err;
}

// With --json, stdout holds JSON whatever happens.
TEST_F(SettingsDocuments, ErrorsComeOutAsJsonToo) {
    writeFile("broken.json", "{\"format\": 1,");
    // out is a piece that stdout must contain; err defaults to "Error: ", so a case only needs
    // stderr to carry an error line unless it names its own text.
    struct Case {
        std::vector<std::string> args;
        std::string device;
        std::string out;
        std::string err = "Error: ";
    };
    // Each device picks what servoctl talks to: sim:model=none is a simulator with no servo, the
    // unix socket names a path no servosim listens on, and plain sim a working simulator.
    const Case cases[] = {
        {{"read", "--json"}, "sim:model=none", R"({"error":"Error 02:Please check connect of module!","exit":1})",
         "Error 02:Please check connect of module!\n"},
        {{"info", "--json"}, "unix:" + file("nothing.sock"), R"(","exit":3})"},
        {{"show", file("missing.svo"), "--json"}, "sim", R"({"error":"Cannot open file )" + file("missing.svo") + R"(.","exit":2})"},
        {{"diff", file("broken.json"), "servo", "--json"}, "sim", R"(: it is no settings document: parse error at line 1)"},
        {{"read", "--json", "--bogus"}, "sim", R"x({"error":"unknown option '--bogus' (servoctl read --help lists them)","exit":2})x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        // The second argument sets the device for this run only.
        const RunResult r = servoctl(c.args, c.device);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out << r.err;
        // The only newline is the last character, so even an error is a single line of JSON.
        EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line of JSON: " << r.out;
        // The JSON does not replace the usual stderr message; both appear.
        EXPECT_NE(r.err.find(c.err), std::string::npos) << "and the usual line on stderr: " << r.err;
    }
}

}  // namespace
