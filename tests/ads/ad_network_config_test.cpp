/*
 * Feeds JSON text to ReadAdNetworkConfig and checks what comes back: given values land in the
 * config, a value that breaks a rule raises engine::JsonError with the offending key path in the
 * message, and the asset the game loads parses without throwing. The second argument is the name
 * that an error message can carry, so inline texts pass a made-up file name.
 */
#include "ads/standin/ad_network_config.h"

#include <gtest/gtest.h>

#include "engine/json_reader.h"
#include "engine/text_assets.h"

namespace starhop::standin {
namespace {

TEST(AdNetworkConfig, ReadsKindsAndKeepsDefaultsForMissingKeys) {
    const AdNetworkConfig config = ReadAdNetworkConfig(
        R"({"seed": 9, "rewardedVideo": {"fillRate": 0.25, "availability": [{"at": 1.5, "available": false}],
            "failures": [{"code": 1023, "description": "Show failed"}]}})",
        "test.json");
    EXPECT_EQ(config.seed, 9U);
    EXPECT_DOUBLE_EQ(config.rewardedVideo.fillRate, 0.25);
    ASSERT_EQ(config.rewardedVideo.availability.size(), 1U);
    EXPECT_FALSE(config.rewardedVideo.availability[0].available);
    EXPECT_EQ(config.rewardedVideo.failures[0].code, 1023);
    // The text has no interstitial object at all, so this value can only be the default.
    EXPECT_DOUBLE_EQ(config.interstitial.fillRate, 1.0);
}

TEST(AdNetworkConfig, RejectsBadInputNamingTheKey) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // A key path includes the index for array elements. The last text is cut short, so the message
    // gives source name and line instead.
    const Case cases[] = {
        {R"({"interstitial": {"fillRate": 1.5}})", "interstitial.fillRate"},
        {R"({"banner": {"loadLatency": -1}})", "banner.loadLatency"},
        {R"({"rewardedVideo": {"availability": [{"at": -2}]}})", "rewardedVideo.availability[0].at"},
        {R"({"seed": "x"})", "seed"},
        {R"({"rewardedVideo": {"rewardAmount": -3}})", "rewardedVideo.rewardAmount"},
        {R"({"interstitial": )", "test.json:1"},
    };
    for (const Case& c : cases) {
        try {
            (void)ReadAdNetworkConfig(c.text, "test.json");
            // Reached only when the read returned normally. ADD_FAILURE does not leave the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << c.text;
        } catch (const engine::JsonError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(AdNetworkConfig, TheGameFileReads) {
    const auto asset = engine::LoadTextAsset("ads/ad_network_standin.json");
    ASSERT_TRUE(asset.has_value());
    EXPECT_NO_THROW((void)ReadAdNetworkConfig(asset->text, asset->name));
}

}  // namespace
}  // namespace starhop::standin
