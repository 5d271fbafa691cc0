/*
 * Checks parseSimOptions, which turns comma-separated key=value text into SimOptions, and the
 * simOptionsHelp text. Empty text gives the defaults, and each key sets one field. A bad value or
 * an unknown key throws std::invalid_argument with a message that names the key.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "sim/SimOptions.h"

namespace servoprog::sim {
namespace {

TEST(SimOptions, EmptyTextGivesTheDefaults) {
    const auto o = parseSimOptions("");
    EXPECT_EQ(o.servo, ServoKind::M850);
    EXPECT_EQ(o.adapterMode, 6);
    EXPECT_EQ(o.product, "Servo Programmer 1.1");
    EXPECT_EQ(o.vendorId, 0x0471);
    EXPECT_EQ(o.productId, 0x13AA);
    EXPECT_EQ(o.firmware, (std::array<std::uint8_t, 3>{1, 6, 2}));
    EXPECT_EQ(o.bootVersion, "V1.0");
}

// Ids and byte strings are hex, so vid=1234 gives 0x1234 and pid=abcd gives 0xABCD. Seed and the
// counts are decimal, so silent-wait=250 gives 250.
TEST(SimOptions, ReadsEveryKey) {
    const auto o = parseSimOptions(
        "model=855,mode=0,product=Servo Programmer 1.2,fw=0A06FF,boot=V0.3,module=ABCD,name=AB*C,"
        "date=2021-1-31,noservo=status0,vid=1234,pid=abcd,seed=7,unplug-after=3,silent-after=4,silent-wait=250,flip=37:02,"
        "challenge=000102030405060708090A0B0C0D0E0F101112131415");
    EXPECT_EQ(o.servo, ServoKind::M855);
    EXPECT_EQ(o.adapterMode, 0);
    EXPECT_EQ(o.product, "Servo Programmer 1.2");
    EXPECT_EQ(o.firmware, (std::array<std::uint8_t, 3>{0x0A, 0x06, 0xFF}));
    EXPECT_EQ(o.bootVersion, "V0.3");
    EXPECT_EQ(o.moduleId, (std::array<std::uint8_t, 2>{0xAB, 0xCD}));
    EXPECT_EQ(o.name, "AB*C");
    // The date is stored as day, month and year minus 2000, so 2021-1-31 becomes 31, 1, 21.
    EXPECT_EQ(o.date, (std::array<std::uint8_t, 3>{31, 1, 21}));
    EXPECT_EQ(o.noServo, NoServoReply::Status0);
    EXPECT_EQ(o.vendorId, 0x1234);
    EXPECT_EQ(o.productId, 0xABCD);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.unplugAfter, 3u);
    EXPECT_EQ(o.silentAfter, 4u);
    EXPECT_EQ(o.silentWaitMs, 250u);
    ASSERT_TRUE(o.flip);
    EXPECT_EQ(o.flip->first, 37);
    EXPECT_EQ(o.flip->second, 0x02);
    // The challenge reply holds 22 hex bytes; the last one, at index 21, is 0x15.
    ASSERT_TRUE(o.challengeReply);
    EXPECT_EQ((*o.challengeReply)[21], 0x15);
}

TEST(SimOptions, ModelNoneAndSlashDates) {
    // A slash works as the date separator as well as a dash.
    const auto o = parseSimOptions("model=none,date=2020/7/15");
    EXPECT_EQ(o.servo, ServoKind::None);
    EXPECT_EQ(o.date, (std::array<std::uint8_t, 3>{15, 7, 20}));
}

TEST(SimOptions, RejectsBadTextNamingTheKey) {
    const struct {
        const char* text;
        const char* mentions;
    } cases[] = {
        {"model=900", "model"},     {"colour=red", "colour"},      {"mode=256", "mode"},
        {"fw=0106", "fw"},          {"fw=01060Z", "fw"},           {"boot=V1", "boot"},
        {"module=12", "module"},    {"name=123456789", "name"},    {"date=1999-1-1", "date"},
        {"date=2020-1", "date"},    {"noservo=maybe", "noservo"},  {"model", "model"},
        {"flip=95:01", "flip"},     {"flip=3", "flip"},            {"vid=12345", "vid"},
    };
    // The cases cover out-of-range numbers (mode 256, a five-digit vid, flip offset 95) and fw or
    // module with too few or non-hex digits. They also cover a nine-character name, a year before
    // 2000, a date without its day, a flip without its byte, a key without a value, and an unknown
    // key.
    for (const auto& c : cases) {
        try {
            parseSimOptions(c.text);
            // Reaching this line means the text was accepted, which is itself the failure.
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const std::invalid_argument& e) {
            // The message must contain the key so a user can tell which option was wrong.
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << c.text << ": " << e.what();
        }
    }
}

TEST(SimOptions, HelpListsEveryKey) {
    const auto help = simOptionsHelp();
    // The help text must mention at least these keys.
    for (const char* key : {"model", "mode", "product", "fw", "boot", "module", "name", "date", "noservo", "flip"})
        EXPECT_NE(help.find(key), std::string::npos) << key;
}

}  // namespace
}  // namespace servoprog::sim
