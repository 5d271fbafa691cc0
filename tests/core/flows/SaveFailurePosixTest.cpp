// A save whose write fails half-way (here: the file-size limit of the process,
// which binds root too) must leave the old file exactly as it was. POSIX only.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "Rig.h"

using namespace servoprog;
using namespace servoprog::testing;
namespace fs = std::filesystem;

namespace {
// Lowers the largest file this process may write, for the life of the object.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);  // fail the write instead of ending the process
        rlimit lower = saved_;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};
}  // namespace

TEST(SaveFailure, WriteThatFailsHalfWayKeepsTheOldFile) {
    const fs::path dir = fs::temp_directory_path() / ("servoprog-save-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    const fs::path target = dir / "keep.svo";
    const std::string old(95, '\x42');
    std::ofstream(target, std::ios::binary) << old;

    Rig rig;
    rig.connect();
    rig.view.saveAnswers.push_back(target.string());
    {
        FileSizeLimit limit(40);
        rig.controller.saveSettingsFile();
    }
    ASSERT_EQ(rig.view.errors.size(), 1u);
    EXPECT_EQ(rig.view.errors[0].caption, "Program Software");
    EXPECT_EQ(rig.view.errors[0].text, "Cannot write file " + target.string() + ".");
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temporary file left
    fs::remove_all(dir);
}
