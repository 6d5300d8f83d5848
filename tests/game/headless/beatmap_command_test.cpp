/*
 * Checks the report made from a beat text: the numbers it lists for good text and the error object
 * it gives for bad text.
 */
#include "game/headless/beatmap_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace starhop {
namespace {

// Landings mirror the take-off around the beat: 2 x 1.0 - 0 = 2.0, then 2 x 3.5 - 2.0 = 5.0. Gaps
// run from beat to beat, the first from 0.
TEST(BeatMapReport, ListsAcceptedBeatsLandingsAndGaps) {
    const BeatMapReport report = MakeBeatMapReport("1#1.2#2#2.1#3.5", 0.5F, 0);
    ASSERT_TRUE(report.ok) << report.json;
    const nlohmann::json json = nlohmann::json::parse(report.json);
    EXPECT_EQ(json["accepted"], nlohmann::json::parse("[1.0, 3.5]"));
    EXPECT_EQ(json["landings"], nlohmann::json::parse("[2.0, 5.0]"));
    EXPECT_EQ(json["gaps"], nlohmann::json::parse("[1.0, 2.5]"));
    EXPECT_EQ(json["parsed"], 5);
}

TEST(BeatMapReport, BadTextIsAnErrorObject) {
    const BeatMapReport report = MakeBeatMapReport("1#2#", 0.5F, 0);
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(nlohmann::json::parse(report.json)["error"], "beat piece 3 is empty (trailing \"#\")");
}

}  // namespace
}  // namespace starhop
