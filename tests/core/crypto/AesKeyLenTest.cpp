// keyLength: the accepted lengths, and the complaint for any other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/crypto/TXAes.h"

namespace servoprog::crypto {
namespace {

// One call of the message notifier, with its text and caption copied out of the string_views.
struct Shown {
    std::string text;
    std::string caption;
};

class keyLength : public ::testing::Test {
protected:
    void SetUp() override {
        // Each notifier call is recorded so the tests can count the messages and check their
        // wording.
        aes.setMessageNotifier([this](std::string_view text, std::string_view caption) {
            shown.push_back({std::string(text), std::string(caption)});
        });
    }
    TXAes aes;
    std::vector<Shown> shown;
};

// A default-constructed TXAes has no notifier set here, and starts with a 16-byte key.
TEST_F(keyLength, StartsAt16) { EXPECT_EQ(TXAes{}.keyLength(), 16); }

TEST_F(keyLength, TakesSupportedLengthsSilently) {
    // The list ends back at 16, so moving to a shorter supported length is accepted too; none of
    // these calls reaches the notifier.
    for (int length : {24, 32, 16}) {
        aes.setKeyLength(length);
        EXPECT_EQ(aes.keyLength(), length);
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(keyLength, RejectsOtherLengthsThroughTheNotifier) {
    // Starting from 24 rather than the default 16 shows that a refused length leaves the previous
    // value in place.
    aes.setKeyLength(24);
    for (int length : {20, 128, 0, -16, 33}) {
        SCOPED_TRACE(length);
        shown.clear();
        aes.setKeyLength(length);
        EXPECT_EQ(aes.keyLength(), 24);
        // Each refused call gives exactly one message, with caption "Error".
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "密钥长度只能为16，24，32");
        EXPECT_EQ(shown[0].caption, "Error");
    }
}

TEST_F(keyLength, FallsBackToTheDefaultNotifier) {
    std::vector<std::string> captions;
    // The default notifier is static state shared by all instances, so it is reset to nullptr
    // before the assertions to keep it from leaking into later tests.
    TXAes::setDefaultMessageNotifier(
        [&](std::string_view, std::string_view caption) { captions.emplace_back(caption); });
    TXAes plain;
    plain.setKeyLength(20);
    aes.setKeyLength(20);  // has its own notifier
    TXAes::setDefaultMessageNotifier(nullptr);

    // Only plain's refusal reaches the default notifier; aes's refusal goes to its own notifier
    // alone.
    EXPECT_EQ(captions, std::vector<std::string>{"Error"});
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(plain.keyLength(), 16);
}

}  // namespace
}  // namespace servoprog::crypto
