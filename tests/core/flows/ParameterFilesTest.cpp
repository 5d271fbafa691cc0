// Open and Save of *.svo parameter files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "Rig.h"
#include "core/files/ExistingFile.h"
#include "core/flows/FlowContext.h"
#include "core/flows/ParameterFiles.h"
#include "core/files/SvoFile.h"
#include "core/params/Codecs.h"

using namespace servoprog;
using namespace servoprog::testing;
namespace fs = std::filesystem;
using Block = std::array<std::uint8_t, 95>;

namespace {
// Gives each test its own temporary folder, named with a random number, and helpers that queue a
// path for the next Open or Save dialog before the controller shows it.
class ParameterFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device seed;
        dir = fs::temp_directory_path() / ("servoprog-files-" + std::to_string(seed()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        // Gives the owner full rights back first, because ReadOnlyFolderLeavesTheOldFileIntact
        // removes write permission and remove_all could not delete entries without it. Failures
        // are kept in ec so that teardown never throws.
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    // A file that cannot be opened reads as an empty vector, because the stream yields end-of-file
    // at once.
    static std::vector<std::uint8_t> bytesOf(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void writeBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(p, std::ios::binary);
        // ofstream::write takes char, so the bytes are reinterpreted; the size is cast to
        // streamsize.
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string file(const char* name) const { return (dir / name).string(); }

    // The view hands queued answers to dialogs in order. If nothing is queued, the dialog counts
    // as cancelled, as CancelChangesNothing relies on.
    void save(Rig& rig, const std::string& path) {
        rig.view.saveAnswers.push_back(path);
        rig.controller.saveSettingsFile();
    }
    void open(Rig& rig, const std::string& path) {
        rig.view.openAnswers.push_back(path);
        rig.controller.openSettingsFile();
    }
    fs::path dir;
};

Block patterned() {
    Block b{};
    // Byte i holds (i*7+3) mod 256. For example, index 64 gives 451 mod 256 = 195 and index 94
    // gives 661 mod 256 = 149, so bytes no control governs hold recognisable values.
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return b;
}
}  // namespace

TEST_F(ParameterFiles, SaveRightAfterStartUpHasZeroUngovernedBytes) {
    Rig rig;
    rig.connect();  // model 850
    save(rig, file("fresh.svo"));
    const auto bytes = bytesOf(dir / "fresh.svo");
    ASSERT_EQ(bytes.size(), 95u);
    // Nothing has filled the block yet: whatever no control governs is zero.
    for (std::size_t i : {7u, 8u, 13u, 20u, 36u, 38u, 48u, 50u, 59u, 64u, 71u, 72u, 94u}) EXPECT_EQ(bytes[i], 0) << i;
    // Byte 4 holds the angle, which the save encodes from the editor.
    EXPECT_EQ(bytes[4], rig.editor.position(params::TrackBar::Angle));
    EXPECT_TRUE(rig.view.errors.empty());
    // saveDialogs counts how often a Save dialog was shown.
    EXPECT_EQ(rig.view.saveDialogs, 1);
}

TEST_F(ParameterFiles, SaveAndReopenByteForByte) {
    Rig rig;
    rig.connect();
    const Block original = patterned();
    writeBytes(dir / "in.svo", {original.begin(), original.end()});
    open(rig, file("in.svo"));
    // The Open dialog was offered exactly one filter, the servo-config one.
    EXPECT_EQ(rig.view.openFilters, std::vector<OpenFilter>{OpenFilter::ServoConfig});
    save(rig, file("out.svo"));
    // Read after the save, so it is the block with the controls encoded over the opened bytes.
    const Block saved = rig.controller.parameterBlock();
    open(rig, file("out.svo"));
    // Reopening the saved file must give back the same block.
    EXPECT_EQ(rig.controller.parameterBlock(), saved);
    const auto bytes = bytesOf(dir / "out.svo");
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), saved.begin()));
    // What the controls do not govern comes through from the opened file.
    EXPECT_EQ(saved[64], original[64]);
    EXPECT_EQ(saved[94], original[94]);
}

TEST_F(ParameterFiles, SaveReplacesALongerFileWithExactly95Bytes) {
    // There is no connect(): saving needs no servo.
    Rig rig;
    writeBytes(dir / "long.svo", std::vector<std::uint8_t>(400, 0xEE));
    save(rig, file("long.svo"));
    // The 400-byte file is replaced, not overwritten in place, which would leave its tail of 0xEE
    // bytes behind.
    EXPECT_EQ(fs::file_size(dir / "long.svo"), 95u);
    // And a name without an extension is used as typed.
    save(rig, file("plain"));
    EXPECT_TRUE(fs::exists(dir / "plain"));
    // The two entries are long.svo and plain.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);  // no temporary files left
}

TEST_F(ParameterFiles, OpenRefusesAnythingButExactly95Bytes) {
    struct Case {
        const char* name;
        std::size_t size;
        const char* holds;
    };
    // An empty file, a few bytes, one too many, and a text file such as a
    // password list: none of them is a parameter set.
    const Case cases[] = {
        {"empty.svo", 0, "0 bytes"}, {"one.svo", 1, "1 byte"}, {"short.svo", 3, "3 bytes"},
        {"long.svo", 96, "96 bytes"}, {"passwd", 1800, "1800 bytes"},
    };
    Rig rig;
    // After each refused case, the block must still hold the elevens and the angle must be
    // unchanged.
    rig.connect();  // model 850: an accepted file would set the controls
    Block elevens;
    elevens.fill(0x11);
    // parameterBlock() returns a reference, so assigning to it replaces the controller's block
    // directly.
    rig.controller.parameterBlock() = elevens;
    const int angle = rig.editor.position(params::TrackBar::Angle);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the size makes a file invalid here; the fill byte does not matter. Note that the
        // 1-byte case uses the singular "byte" in the expected text.
        writeBytes(dir / c.name, std::vector<std::uint8_t>(c.size, 0x22));
        // The count is taken before each open, so every case must add exactly one error box.
        const auto errors = rig.view.errors.size();
        open(rig, file(c.name));
        ASSERT_EQ(rig.view.errors.size(), errors + 1);
        EXPECT_EQ(rig.view.errors.back().caption, "Program Software");
        EXPECT_EQ(rig.view.errors.back().text, "Cannot open file " + file(c.name) + ": it holds " + c.holds +
                                                   "; a parameter file holds exactly 95.");
        EXPECT_EQ(rig.controller.parameterBlock(), elevens);
        EXPECT_EQ(rig.editor.position(params::TrackBar::Angle), angle);
    }
    // The bound leaves room for the lines connect() logged.
    EXPECT_TRUE(rig.view.log.size() <= 3);  // the file commands log nothing
}

TEST_F(ParameterFiles, ModelDecidesTheCodec) {
    Block block = patterned();
    // Byte 4 sets the angle under the standard codec, and byte 18 sets the compact power under the
    // compact one.
    block[4] = 200;  // angle
    block[18] = 150; // compact power
    writeBytes(dir / "a.svo", {block.begin(), block.end()});

    // Model 0 (nothing recognised) and 760: bytes loaded, no control changes; saved back unchanged.
    for (auto kind : {sim::ServoKind::None, sim::ServoKind::M760}) {
        Rig rig(withServo(kind));
        rig.connect();
        // The 760 case reads first, so the controller holds that model before the open.
        if (kind == sim::ServoKind::M760) rig.controller.readSettings();
        const int angle = rig.editor.position(params::TrackBar::Angle);
        open(rig, file("a.svo"));
        // With no codec for this model, the opened bytes are stored but no control moves.
        EXPECT_EQ(rig.editor.position(params::TrackBar::Angle), angle);
        EXPECT_EQ(rig.controller.parameterBlock(), block);
        save(rig, file("b.svo"));
        const auto bytes = bytesOf(dir / "b.svo");
        // Saving writes the stored block back as it came, since nothing is encoded over it.
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), block.begin()));
    }
    // A file saved for an 855 opens with an 850 through the standard codec.
    Rig rig850;
    rig850.connect();
    open(rig850, file("a.svo"));
    // The file's byte 4 reaches the angle control through the standard codec.
    EXPECT_EQ(rig850.editor.position(params::TrackBar::Angle), 200);
    Rig rig855(withServo(sim::ServoKind::M855));
    rig855.connect();
    open(rig855, file("a.svo"));
    // The same file read through the compact codec gives 150 from byte 18.
    EXPECT_EQ(rig855.editor.position(params::TrackBar::CompactPower), 150);
}

TEST_F(ParameterFiles, CancelChangesNothing) {
    Rig rig;
    rig.controller.parameterBlock().fill(5);
    // No answers are queued, so both dialogs come back cancelled.
    rig.controller.openSettingsFile();
    rig.controller.saveSettingsFile();
    EXPECT_EQ(rig.controller.parameterBlock()[0], 5);
    EXPECT_TRUE(rig.view.errors.empty());
    // The folder is still empty: a cancelled Save creates nothing.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 0);
}

TEST_F(ParameterFiles, ErrorBoxesNameTheFullPath) {
    Rig rig;
    rig.connect();
    rig.controller.parameterBlock().fill(9);
    open(rig, file("missing.svo"));
    ASSERT_EQ(rig.view.errors.size(), 1u);
    EXPECT_EQ(rig.view.errors[0].caption, "Program Software");
    EXPECT_EQ(rig.view.errors[0].text, "Cannot open file " + file("missing.svo") + ".");

    // Passing the folder itself as the path gives its own message instead of the plain "Cannot
    // open file" one.
    open(rig, dir.string());  // a folder is no file to open
    ASSERT_EQ(rig.view.errors.size(), 2u);
    EXPECT_EQ(rig.view.errors[1].text, "Cannot open file " + dir.string() + ": it is a folder, not a parameter file.");

    // The parent folder does not exist, so the file cannot be created.
    save(rig, file("no-such-folder/x.svo"));
    ASSERT_EQ(rig.view.errors.size(), 3u);
    EXPECT_EQ(rig.view.errors[2].text, "Cannot create file " + file("no-such-folder/x.svo") + ".");
    // The file is created before the controls are encoded: nothing was encoded.
    Block nines;
    nines.fill(9);
    EXPECT_EQ(rig.controller.parameterBlock(), nines);
    // The three lines are the ones connect() logged; the file commands add none.
    EXPECT_TRUE(rig.view.log.size() == 3);  // the file commands log nothing
}

TEST_F(ParameterFiles, SaveRefusesAFolderAndLeavesItAlone) {
    Rig rig;
    rig.controller.parameterBlock().fill(9);
    // The inner folder gives taken.svo content that must survive the refused save.
    fs::create_directories(dir / "taken.svo" / "inner");
    save(rig, file("taken.svo"));
    ASSERT_EQ(rig.view.errors.size(), 1u);
    EXPECT_EQ(rig.view.errors[0].text, "Cannot create file " + file("taken.svo") + ": it is a folder, not a regular file.");
    EXPECT_TRUE(fs::is_directory(dir / "taken.svo" / "inner"));
    EXPECT_EQ(rig.controller.parameterBlock()[0], 9);  // refused before anything was encoded
    // The single entry is taken.svo; no temporary file was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(ParameterFiles, SaveThroughASymbolicLinkReplacesWhatItPointsTo) {
    fs::create_directories(dir / "real");
    writeBytes(dir / "real" / "target.svo", std::vector<std::uint8_t>(95, 0x42));
    std::error_code ec;
    // The link target is relative, so it resolves from the link's own folder, dir.
    fs::create_symlink(fs::path("real") / "target.svo", dir / "link.svo", ec);
    if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
    Rig rig;
    rig.connect();
    rig.controller.parameterBlock().fill(0x33);
    save(rig, file("link.svo"));
    EXPECT_TRUE(rig.view.errors.empty());
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "link.svo")));
    const auto saved = bytesOf(dir / "real" / "target.svo");
    ASSERT_EQ(saved.size(), 95u);
    // Byte 94 is one that no control encodes, so its value shows the block reached the file behind
    // the link.
    EXPECT_EQ(saved[94], 0x33);  // a byte no control governs: it came from the block
    // The temporary file went beside the target, and is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1);
    // The two entries are the folder real and the link, which is still a link.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(ParameterFiles, SaveRefusesAFileWithOtherNames) {
    const std::vector<std::uint8_t> old(95, 0x42);
    writeBytes(dir / "a.svo", old);
    std::error_code ec;
    // a.svo and b.svo are now two names for one file.
    fs::create_hard_link(dir / "a.svo", dir / "b.svo", ec);
    if (ec) GTEST_SKIP() << "no hard links here: " << ec.message();
    Rig rig;
    rig.connect();
    save(rig, file("a.svo"));
    ASSERT_EQ(rig.view.errors.size(), 1u);
    EXPECT_EQ(rig.view.errors[0].text, "Cannot create file " + file("a.svo") +
                                           ": 2 names (hard links) share it, and the others would keep the old "
                                           "contents.");
    // The refusal happens before any write, so both names still show the old bytes.
    EXPECT_EQ(bytesOf(dir / "a.svo"), old);
    EXPECT_EQ(bytesOf(dir / "b.svo"), old);
    // files::linkCount counts the names that share the file, here 2.
    EXPECT_EQ(files::linkCount(dir / "b.svo"), 2u);  // the C runtime of Windows would say 1
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(ParameterFiles, ReadOnlyFolderLeavesTheOldFileIntact) {
    const std::vector<std::uint8_t> old(95, 0x42);
    writeBytes(dir / "keep.svo", old);
    // Owner read and execute only: existing files stay reachable, but no new entry, such as a
    // temporary file, can be made in the folder.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    // A process whose rights override folder permissions could create the probe file; the test
    // cannot show anything then, so it is skipped.
    if (std::ofstream(dir / "probe").good()) GTEST_SKIP() << "running with rights that ignore folder permissions";
    Rig rig;
    rig.connect();
    save(rig, file("keep.svo"));
    ASSERT_EQ(rig.view.errors.size(), 1u);
    // Creating the file fails before the old one is touched, which is why its bytes are still
    // intact.
    EXPECT_EQ(rig.view.errors[0].text, "Cannot create file " + file("keep.svo") + ".");
    EXPECT_EQ(bytesOf(dir / "keep.svo"), old);
}

// Open and Save need no device at all.
struct NoDevices final : link::DeviceController {
    // Nothing arrives, checkOutById finds no device, and release has nothing to give back.
    void pump() override {}
    link::HidDevice* checkOutById(std::uint16_t, std::uint16_t) override { return nullptr; }
    void release(link::HidDevice*) override {}
};

// The flows tell their caller how they ended, beside what they show the user.
TEST_F(ParameterFiles, FlowsReturnHowTheyEnded) {
    RecordingView view;
    params::EditorModel editor;
    FakeClock clock;
    NoDevices devices;
    // Bundles the view, the device source, the clock and the editor, so ParameterFiles can run
    // without a Controller.
    flows::FlowContext context(view, devices, clock, editor);
    flows::ParameterFiles flows(context);
    // No answers are queued yet, so both dialogs cancel.
    EXPECT_EQ(flows.openSettingsFile(), flows::OpenOutcome::Cancelled);
    EXPECT_EQ(flows.saveSettingsFile(), flows::SaveOutcome::Cancelled);
    // The answers are used one per call, in order: a writable file, a file in a missing folder,
    // and the folder itself.
    view.saveAnswers = {file("a.svo"), file("missing/a.svo"), dir.string()};
    EXPECT_EQ(flows.saveSettingsFile(), flows::SaveOutcome::Saved);
    EXPECT_EQ(flows.saveSettingsFile(), flows::SaveOutcome::CannotCreate);
    EXPECT_EQ(flows.saveSettingsFile(), flows::SaveOutcome::Refused);
    writeBytes(dir / "short.svo", {1, 2, 3});
    // a.svo is the 95-byte file the first save just wrote. short.svo holds only 3 bytes, so it
    // fails the same way as the folder.
    view.openAnswers = {file("a.svo"), file("missing.svo"), dir.string(), file("short.svo")};
    EXPECT_EQ(flows.openSettingsFile(), flows::OpenOutcome::Opened);
    EXPECT_EQ(flows.openSettingsFile(), flows::OpenOutcome::CannotOpen);
    EXPECT_EQ(flows.openSettingsFile(), flows::OpenOutcome::NotAParameterFile);
    EXPECT_EQ(flows.openSettingsFile(), flows::OpenOutcome::NotAParameterFile);
    // Five error boxes: one each for CannotCreate, Refused, CannotOpen and the two
    // NotAParameterFile opens.
    EXPECT_EQ(view.errors.size(), 5u);
}

// A settings document gives the editor the values it names, as a user would;
// it never touches the block, and one that does not fit changes nothing.
TEST_F(ParameterFiles, OpenTakesASettingsDocument) {
    Rig rig;
    rig.connect();  // model 850
    // The settings documents are written as text, with no binary mode.
    const auto write = [&](const char* name, const std::string& text) { std::ofstream(dir / name) << text; };
    write("changes.json", R"({"format": 1, "model": 850, "settings": {"angle": 200, "overload": true, "l1-time": 2.0}})");
    write("compact.json", R"({"format": 1, "model": 855, "settings": {"pwm": 150}})");
    write("refused.json", R"({"format": 1, "model": 850, "settings": {"angle": 100, "neutral": 999}})");
    // The closing braces are missing, so the parser reaches the end of input inside an object.
    write("broken.json", R"({"format": 1, "model": 850, "settings": {"angle": 100)");
    const auto blockBefore = rig.controller.parameterBlock();

    struct Case {
        const char* file;
        flows::OpenOutcome outcome;
        const char* error;  // the end of the error box's text, or nothing
    };
    const Case cases[] = {
        {"changes.json", flows::OpenOutcome::Opened, ""},
        {"changes.json", flows::OpenOutcome::AlreadyHeld, ""},
        {"compact.json", flows::OpenOutcome::DoesNotFit, ": it holds the settings of a model 855 servo, and those shown are of a model 850."},
        {"refused.json", flows::OpenOutcome::DoesNotFit, ": value '999' for neutral is out of range -127..127."},
        {"broken.json", flows::OpenOutcome::NotAParameterFile, ": it is no settings document: parse error at line 1, column 54: syntax error while parsing object - unexpected end of input; expected '}'."},
        {"missing.json", flows::OpenOutcome::CannotOpen, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Cleared before each case, so each case sees only the error box and log lines it causes
        // itself.
        rig.view.errors.clear();
        rig.view.log.clear();
        rig.view.openAnswers.push_back(file(c.file));
        EXPECT_EQ(rig.controller.openSettingsFile(), c.outcome);
        if (c.outcome == flows::OpenOutcome::Opened || c.outcome == flows::OpenOutcome::AlreadyHeld) {
            EXPECT_TRUE(rig.view.errors.empty());
            // Opened and AlreadyHeld both log how the 2.0 s l1-time value was stored; the log is
            // cleared between cases, so the same line appears again.
            EXPECT_EQ(rig.view.log, std::vector<std::string>{"l1-time: 2.0 s stored as 1.938 s"});
        } else {
            ASSERT_EQ(rig.view.errors.size(), 1u);
            const std::string& text = rig.view.errors[0].text;
            // An empty error means the text ends with a plain full stop. The path in the text is
            // absolute.
            EXPECT_EQ(text, "Cannot open file " + fs::absolute(dir / c.file).string() + (*c.error ? c.error : "."));
        }
        // The angle stays at the 200 the first case set: refused.json is rejected as a whole, so
        // its angle of 100 never applies.
        EXPECT_EQ(rig.editor.position(params::TrackBar::Angle), 200);
        // No case, not even a successful one, changes the controller's block.
        EXPECT_EQ(rig.controller.parameterBlock(), blockBefore);
    }
}
