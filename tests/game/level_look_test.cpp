/*
 * Checks how the level's colours and effects are read from JSON. Colour texts are parsed alone
 * first, then small documents show that a reading error names the full key, and last the shipped
 * look.json goes through the same reader.
 */
#include "game/level_look.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/paths.h"

namespace {

TEST(LevelLookTest, ColoursParseAndBadOnesAreRefused) {
    // Two hex digits a channel, alpha last: 80 is 128 of 255 and 40 is 64 of 255. Six digits leave
    // alpha at 1.
    const auto c = starhop::ParseColor("#ff800040");
    ASSERT_TRUE(c);
    EXPECT_FLOAT_EQ(c->r, 1);
    EXPECT_NEAR(c->g, 128.0F / 255, 1e-6);
    EXPECT_FLOAT_EQ(c->b, 0);
    EXPECT_NEAR(c->a, 64.0F / 255, 1e-6);
    EXPECT_FLOAT_EQ(starhop::ParseColor("#102030")->a, 1);
    // In turn: empty, five digits, no hash, a letter outside hex, seven digits, a space inside.
    for (const char* bad : {"", "#12345", "102030", "#10203g", "#1020304", "#10 030"}) {
        EXPECT_FALSE(starhop::ParseColor(bad)) << bad;
    }
}

TEST(LevelLookTest, ReaderNamesTheKeyOfABadColourAndAMissingTheme) {
    const std::string theme = R"({"environment": {"skyTop": "#000000"}})";
    try {
        (void)starhop::ReadLevelLook(
            R"({"themes": {"Theme1": )" + theme + R"(, "Theme2": {"colors": {"star": "gold"}}}})", "look.json");
        // Reached only if nothing was thrown; the catch below takes engine::JsonError alone.
        FAIL() << "a bad colour was accepted";
    } catch (const engine::JsonError& e) {
        EXPECT_EQ(e.key(), "themes.Theme2.colors.star");
        EXPECT_NE(std::string(e.what()).find("gold"), std::string::npos);
    }
    try {
        (void)starhop::ReadLevelLook(R"({"themes": {"Theme1": )" + theme + "}}", "look.json");
        FAIL() << "a missing theme was accepted";
    } catch (const engine::JsonError& e) {
        EXPECT_EQ(e.key(), "themes.Theme2");
    }
}

TEST(LevelLookTest, TheShippedLookReadsAndItsThemesDiffer) {
    std::ifstream in(engine::AssetsRoot() / "level" / "look.json");
    ASSERT_TRUE(in) << "assets/level/look.json";
    std::stringstream text;
    text << in.rdbuf();
    const starhop::LevelLook look = starhop::ReadLevelLook(text.str(), "look.json");
    const auto& one = look.Theme("Theme1");
    const auto& two = look.Theme("Theme2");
    EXPECT_NE(one.environment.skyTop, two.environment.skyTop);
    // at() throws for an absent key, so both themes must define this colour.
    EXPECT_NE(one.colors.at("runnerBody"), two.colors.at("runnerBody"));
    for (const char* effect :
         {"TrigerStar", "TrigerStarPerfect", "TrigerDiamond", "HitObstacles", "SmokeTrigerRoad", "FireworkFinnish"}) {
        EXPECT_TRUE(look.effects.count(effect) == 1) << effect;
    }
}

}  // namespace
