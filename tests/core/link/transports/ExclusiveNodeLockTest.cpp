// The lock that keeps two programs off one adapter, on a plain file: flock
// works the same on any node. Locks belong to open file descriptions, so two
// locks in one process meet exactly as two programs do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "core/link/transports/ExclusiveNodeLock.h"

namespace servoprog::link {
namespace {

namespace fs = std::filesystem;
using Outcome = ExclusiveNodeLock::Outcome;

class NodeLock : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device seed;
        dir = fs::temp_directory_path() / ("servoprog-lock-" + std::to_string(seed()));
        fs::create_directories(dir);
        node = (dir / "hidraw0").string();
        std::ofstream(node) << "";
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(node, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    std::string node;
};

TEST_F(NodeLock, OneHolderAtATimeAndFreeAgainWhenItLetsGo) {
    auto first = std::make_unique<ExclusiveNodeLock>(node);
    EXPECT_EQ(first->outcome(), Outcome::Held);
    // A refused attempt leaves the holder's lock in place.
    EXPECT_EQ(ExclusiveNodeLock(node).outcome(), Outcome::InUse);
    EXPECT_EQ(ExclusiveNodeLock(node).outcome(), Outcome::InUse);

    first.reset();
    const ExclusiveNodeLock next(node);
    EXPECT_EQ(next.outcome(), Outcome::Held);
    EXPECT_EQ(ExclusiveNodeLock(node).outcome(), Outcome::InUse);
}

// A node that cannot be opened is not taken for one in use: the transport
// reports its own problem for it, or none when it has gone.
TEST_F(NodeLock, AGoneNodeIsNotOpened) {
    const ExclusiveNodeLock gone((dir / "hidraw9").string());
    EXPECT_EQ(gone.outcome(), Outcome::NotOpened);
    EXPECT_FALSE(gone.permissionDenied());
}

TEST_F(NodeLock, ANodeThisUserMayNotOpenIsNotOpenedForLackOfPermission) {
    fs::permissions(node, fs::perms::none);
    if (std::ifstream(node).good()) GTEST_SKIP() << "running with rights that ignore file permissions";
    const ExclusiveNodeLock denied(node);
    EXPECT_EQ(denied.outcome(), Outcome::NotOpened);
    EXPECT_TRUE(denied.permissionDenied());
}

}  // namespace
}  // namespace servoprog::link
