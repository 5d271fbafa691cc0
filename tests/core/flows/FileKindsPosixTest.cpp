// Open and Save meet files that are not regular files (named pipes, devices)
// and files that belong to someone else. POSIX only: the test makes FIFOs and
// gives files away.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "Rig.h"

using namespace servoprog;
using namespace servoprog::testing;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class FileKinds : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("servoprog-kinds-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        rig.connect();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string file(const char* name) const { return (dir / name).string(); }
    void makeFifo(const char* name) const { ASSERT_EQ(::mkfifo(file(name).c_str(), 0600), 0); }
    std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {})); }

    fs::path dir;
    Rig rig;
};

// Watches a FIFO from the writing side for a while: did anyone open it for reading?
class FifoWatch {
public:
    explicit FifoWatch(const std::string& path)
        : thread_([this, path] {
              const auto end = std::chrono::steady_clock::now() + 2s;
              while (std::chrono::steady_clock::now() < end) {
                  // Without a reader a non-blocking open for writing fails at once (ENXIO).
                  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      readerSeen_ = true;
                      ::close(fd);  // the reader now meets the end of the file and goes on
                      return;
                  }
                  std::this_thread::sleep_for(10ms);
              }
          }) {}
    bool readerSeen() {
        thread_.join();
        return readerSeen_;
    }

private:
    std::atomic<bool> readerSeen_{false};
    std::thread thread_;
};

}  // namespace

TEST_F(FileKinds, OpenNeitherWaitsOnAFifoNorReadsADevice) {
    makeFifo("pipe.svo");
    rig.controller.parameterBlock().fill(0x11);
    FifoWatch watch(file("pipe.svo"));
    rig.view.openAnswers.push_back(file("pipe.svo"));
    rig.controller.openSettingsFile();
    EXPECT_FALSE(watch.readerSeen()) << "the Open opened the FIFO for reading";
    rig.view.openAnswers.push_back("/dev/zero");  // it would give 95 zero bytes
    rig.controller.openSettingsFile();

    ASSERT_EQ(rig.view.errors.size(), 2u);
    EXPECT_EQ(rig.view.errors[0].text,
              "Cannot open file " + file("pipe.svo") + ": it is a named pipe (FIFO), not a parameter file.");
    EXPECT_EQ(rig.view.errors[1].text, "Cannot open file /dev/zero: it is a device, not a parameter file.");
    EXPECT_EQ(rig.controller.parameterBlock()[0], 0x11);
}

TEST_F(FileKinds, SaveLeavesAFifoAndADeviceAlone) {
    makeFifo("pipe.svo");
    fs::create_symlink("/dev/null", dir / "null.svo");  // followed: the device is the target
    rig.view.saveAnswers = {file("pipe.svo"), file("null.svo")};
    rig.controller.saveSettingsFile();
    rig.controller.saveSettingsFile();

    ASSERT_EQ(rig.view.errors.size(), 2u);
    EXPECT_EQ(rig.view.errors[0].text,
              "Cannot create file " + file("pipe.svo") + ": it is a named pipe (FIFO), not a regular file.");
    EXPECT_EQ(rig.view.errors[1].text,
              "Cannot create file " + file("null.svo") + ": it is a device, not a regular file.");
    EXPECT_TRUE(fs::is_fifo(dir / "pipe.svo"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "null.svo")));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(entries(), 2u);  // no temporary file left
}

// Root may write a read-only file, as the shell's > lets it; the file it
// replaces keeps its owner, group and permissions.
TEST_F(FileKinds, RootReplacingSomeoneElsesFileKeepsOwnerAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
    const auto target = file("theirs.svo");
    std::ofstream(target, std::ios::binary) << std::string(95, '\x42');
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    rig.controller.parameterBlock().fill(0x33);
    rig.view.saveAnswers.push_back(target);
    rig.controller.saveSettingsFile();

    EXPECT_TRUE(rig.view.errors.empty());
    struct stat st{};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    std::ifstream in(target, std::ios::binary);
    const std::string saved(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(saved.size(), 95u);
    EXPECT_EQ(saved[94], '\x33');
}
