// Creating a file that must not exist yet, replacing a file by renaming over
// it, and opening only regular files: the file operations the parameter files
// and the atomic saves rest on, which the C runtimes do differently (the
// Windows one ignores fopen's "x", and has devices but no /dev).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/files/ExistingFile.h"
#include "core/files/NewFile.h"

namespace servoprog::files {
namespace {

namespace fs = std::filesystem;

class PlatformFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device seed;
        dir = fs::temp_directory_path() / ("servoprog-platform-" + std::to_string(seed()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static std::string contents(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    fs::path dir;
};

TEST_F(PlatformFiles, NewFileIsCreatedEmptyAndWritable) {
    const auto path = dir / "new.tmp";
    std::FILE* file = createNewFile(path);
    ASSERT_NE(file, nullptr);
    EXPECT_GE(std::fputs("a\nb", file), 0);
    EXPECT_EQ(std::fclose(file), 0);
    EXPECT_EQ(contents(path), "a\nb");  // binary: no CR added on Windows
}

TEST_F(PlatformFiles, ExistingFileIsNeverOpenedNorTruncated) {
    const auto path = dir / "taken.tmp";
    put(path, "someone else's");
    EXPECT_EQ(createNewFile(path), nullptr);
    EXPECT_EQ(contents(path), "someone else's");
    fs::create_directory(dir / "folder");
    EXPECT_EQ(createNewFile(dir / "folder"), nullptr);
    EXPECT_EQ(createNewFile(dir / "missing" / "x.tmp"), nullptr);
}

TEST_F(PlatformFiles, NamesOutsideAsciiWork) {
    const auto path = dir / fs::path(u8"Servo \u00e9\u00e8 \u4e2d.svo");
    std::FILE* file = createNewFile(path);
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(PlatformFiles, RenameReplacesAnExistingFile) {
    put(dir / "old.svo", std::string(300, 'o'));
    put(dir / "new.tmp", "new");
    std::error_code ec;
    fs::rename(dir / "new.tmp", dir / "old.svo", ec);
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_EQ(contents(dir / "old.svo"), "new");
    EXPECT_FALSE(fs::exists(dir / "new.tmp"));
}

TEST_F(PlatformFiles, OnlyRegularFilesAreOpenedForReading) {
    put(dir / "seven.svo", "7 bytes");
    fs::create_directory(dir / "folder");
#ifdef _WIN32
    // Windows answers a look at a device name as if nothing were there: it
    // is refused all the same, and never opened.
    const fs::path device = "NUL";
    const FileKind deviceKind = FileKind::Missing;
#else
    const fs::path device = "/dev/null";
    const FileKind deviceKind = FileKind::Device;
#endif
    struct Case {
        fs::path path;
        FileKind kind;
        bool opened;
    };
    const Case cases[] = {
        {dir / "seven.svo", FileKind::Regular, true},
        {dir / "folder", FileKind::Folder, false},
        {dir / "missing.svo", FileKind::Missing, false},
        {device, deviceKind, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        const OpenedFile opened = openRegularFile(c.path);
        EXPECT_EQ(opened.kind, c.kind);
        EXPECT_EQ(opened.file != nullptr, c.opened);
        if (opened.file == nullptr) continue;
        EXPECT_EQ(opened.size, 7u);
        char text[8] = {};
        EXPECT_EQ(std::fread(text, 1, sizeof text, opened.file), 7u);
        EXPECT_STREQ(text, "7 bytes");
        std::fclose(opened.file);
    }
}

}  // namespace
}  // namespace servoprog::files
