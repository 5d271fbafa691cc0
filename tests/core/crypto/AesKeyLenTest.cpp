// KeyLen: the accepted lengths, and the complaint for any other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/crypto/TXAes.h"

namespace servoprog::crypto {
namespace {

struct Shown {
    std::string text;
    std::string caption;
};

class KeyLen : public ::testing::Test {
protected:
    void SetUp() override {
        aes.SetMessageNotifier([this](std::string_view text, std::string_view caption) {
            shown.push_back({std::string(text), std::string(caption)});
        });
    }
    TXAes aes;
    std::vector<Shown> shown;
};

TEST_F(KeyLen, StartsAt16) { EXPECT_EQ(TXAes{}.KeyLen(), 16); }

TEST_F(KeyLen, TakesSupportedLengthsSilently) {
    for (int length : {24, 32, 16}) {
        aes.SetKeyLen(length);
        EXPECT_EQ(aes.KeyLen(), length);
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(KeyLen, RejectsOtherLengthsThroughTheNotifier) {
    aes.SetKeyLen(24);
    for (int length : {20, 128, 0, -16, 33}) {
        SCOPED_TRACE(length);
        shown.clear();
        aes.SetKeyLen(length);
        EXPECT_EQ(aes.KeyLen(), 24);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "密钥长度只能为16，24，32");
        EXPECT_EQ(shown[0].caption, "Error");
    }
}

TEST_F(KeyLen, FallsBackToTheDefaultNotifier) {
    std::vector<std::string> captions;
    TXAes::SetDefaultMessageNotifier(
        [&](std::string_view, std::string_view caption) { captions.emplace_back(caption); });
    TXAes plain;
    plain.SetKeyLen(20);
    aes.SetKeyLen(20);  // has its own notifier
    TXAes::SetDefaultMessageNotifier(nullptr);

    EXPECT_EQ(captions, std::vector<std::string>{"Error"});
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(plain.KeyLen(), 16);
}

}  // namespace
}  // namespace servoprog::crypto
