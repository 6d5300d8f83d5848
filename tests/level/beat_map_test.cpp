/*
 * Runs ParseBeatMap over tables of "#"-separated beat texts and checks both what it keeps and what
 * it refuses. Accepted texts are compared list by list: the kept beats, the landing worked out for
 * each, and the gaps between them. A refused text must give an error that names the problem,
 * counting pieces from 1, and must leave the checked part of the map empty. Each test passes its
 * rows straight to the parser, so no engine world is needed.
 */
#include "level/beat_map.h"

#include <gtest/gtest.h>

namespace starhop {
namespace {

// One row holds the parser's arguments and the three lists it must return. Those lists run in
// parallel, with one entry for each kept beat.
struct BeatCase {
    const char* what;
    const char* text;
    float distanceBeat;
    float timeCheck;
    std::vector<float> listTime;
    std::vector<float> listTimeStopPoint;
    std::vector<float> listDistanceTime;
};

// The ASSERT returns from this helper alone: indexing stays in range, and the calling test still
// goes on to compare its other lists.
void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5) << what << "[" << i << "]";
}

class BeatMapCases : public ::testing::TestWithParam<BeatCase> {};

TEST_P(BeatMapCases, AcceptsTheExpectedBeats) {
    const BeatCase& c = GetParam();
    const BeatMapResult result = ParseBeatMap(c.text, c.distanceBeat, c.timeCheck);
    ASSERT_TRUE(result.ok()) << result.error;
    ExpectNear(result.map.listTime, c.listTime, "listTime");
    ExpectNear(result.map.listTimeStopPoint, c.listTimeStopPoint, "listTimeStopPoint");
    ExpectNear(result.map.listDistanceTime, c.listDistanceTime, "listDistanceTime");
    // The returned timeCheck is the last landing, not the value passed in. Calling back() requires
    // that a row expects at least one kept beat.
    EXPECT_NEAR(result.map.timeCheck, c.listTimeStopPoint.back(), 1e-5) << c.what;
}

// A landing mirrors the previous one around the beat. In the first row 1 lands at 2 * 1 = 2 and
// 3.5 at 2 * 3.5 - 2 = 5; 1.2 is dropped as less than 0.5 after beat 1, and 2 and 2.1 as within
// 0.3 of the landing at 2. A starting timeCheck is added to the first landing: 2 * 1 + 0.5 = 2.5.
// Cases are named by index because gtest allows no spaces in test names.
INSTANTIATE_TEST_SUITE_P(
    Table, BeatMapCases,
    ::testing::Values(
        BeatCase{"worked example", "1#1.2#2#2.1#3.5", 0.5F, 0, {1, 3.5F}, {2, 5}, {1, 2.5F}},
        BeatCase{"first beat closer than distanceBeat to zero", "0.3#1", 0.5F, 0, {1}, {2}, {1}},
        BeatCase{"exactly 0.3 after the landing is skipped", "1#2.3#2.5", 0.5F, 0, {1, 2.5F}, {2, 3}, {1, 1.5F}},
        BeatCase{"close to the last beat though far from the landing",
                 "1#2.4#3.2#3.5",
                 1,
                 0,
                 {1, 2.4F, 3.5F},
                 {2, 2.8F, 4.2F},
                 {1, 1.4F, 1.1F}},
        BeatCase{"editor timeCheck offsets the first landing", "1#2.7#3", 0.5F, 0.5F, {1, 3}, {2.5F, 3.5F}, {1, 2}},
        BeatCase{"one beat", " 1.5 ", 0.5F, 0, {1.5F}, {3}, {1.5F}}),
    [](const ::testing::TestParamInfo<BeatCase>& param) { return "case" + std::to_string(param.index); });

TEST(BeatMapErrors, BadPiecesAreNamed) {
    struct Bad {
        const char* text;
        const char* message;
    };
    for (const Bad& bad :
         {Bad{"1#2#", "beat piece 3 is empty (trailing \"#\")"}, Bad{"", "beat piece 1 is empty"},
          Bad{"1##2", "beat piece 2 is empty"}, Bad{"1#two#3", "beat piece 2 \"two\" is not a number"},
          Bad{"1#2x", "beat piece 2 \"2x\" is not a number"}, Bad{"1#nan", "beat piece 2 \"nan\" is not a number"},
          Bad{"0.1#0.2", "all 2 beats are filtered out"}}) {
        const BeatMapResult result = ParseBeatMap(bad.text, 0.5F);
        EXPECT_FALSE(result.ok()) << bad.text;
        EXPECT_NE(result.error.find(bad.message), std::string::npos) << bad.text << " -> " << result.error;
        EXPECT_TRUE(result.map.listTime.empty());
    }
}

// Texts that would never end, or end out of order, are refused before a level is built on them.
TEST(BeatMapErrors, TimesThatNeverEndGoBackOrRunPastTheAudioAreRefused) {
    struct Bad {
        const char* text;
        float audioLength;
        const char* message;
    };
    for (const Bad& bad : {
             Bad{"1e30", 0, "beat piece 1 (1e+30 s) is past 10800 s, longer than any song"},
             Bad{"1#2#3#100000", 0, "beat piece 4 (100000 s) is past 10800 s"},
             Bad{"1#2#3#100000", 180, "beat piece 4 (100000 s) runs past the end of the audio (180 s)"},
             Bad{"1#3#2#4", 0, "beat piece 3 (2 s) comes before the beat ahead of it (3 s)"},
             Bad{"-1#2", 0, "beat piece 1 (-1 s) is negative"},
             Bad{"1#-0.5", 0, "beat piece 2 (-0.5 s) is negative"},
             Bad{"1#2#30.5", 30, "beat piece 3 (30.5 s) runs past the end of the audio (30 s)"},
         }) {
        // With audioLength 0 the fixed cap of 10800 s decides; with 180 the same beat at 100000 s
        // is reported against the audio instead.
        const BeatMapResult result = ParseBeatMap(bad.text, 0.5F, 0, bad.audioLength);
        EXPECT_FALSE(result.ok()) << bad.text;
        EXPECT_NE(result.error.find(bad.message), std::string::npos) << bad.text << " -> " << result.error;
        EXPECT_TRUE(result.map.cache.empty());
    }
    // At the edges: a beat on the audio's last moment and a repeated time are fine.
    EXPECT_TRUE(ParseBeatMap("1#2#2#30", 0.5F, 0, 30).ok());
    // Both limits are inclusive: 0 is not negative and 10800 is not past the cap.
    EXPECT_TRUE(ParseBeatMap("0#1#10800", 0.5F).ok());
}

}  // namespace
}  // namespace starhop
