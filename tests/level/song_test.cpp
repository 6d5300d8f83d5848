/*
 * Feeds small JSON catalogues to ReadDataSong and checks the songs it returns, or the
 * engine::JsonError it throws, and then the one-line summary SongFactsText makes of a song. The
 * source name passed beside the text serves only to label errors, so no file is read here.
 */
#include "level/song.h"

#include <gtest/gtest.h>

#include "engine/json_reader.h"

namespace starhop {
namespace {

TEST(SongCatalogue, ReadsEveryKindByItsExactName) {
    const DataSong data = ReadDataSong(
        R"({"songs": [{"id": 0, "s_Name": "A", "typeSong": "Default", "s_TimeBeat": "1#2", "distanceBeat": 0.5},
                      {"id": 1, "s_Name": "B", "typeSong": "Ad"},
                      {"id": 2, "s_Name": "C", "typeSong": "Currency_Soft", "audio": "songs/c.ogg"}]})",
        "catalogue.json");
    ASSERT_EQ(data.songs.size(), 3U);
    EXPECT_EQ(data.songs[0].typeSong, TypeSong::Default);
    EXPECT_EQ(data.songs[0].s_TimeBeat, "1#2");
    EXPECT_FLOAT_EQ(data.songs[0].distanceBeat, 0.5F);
    EXPECT_EQ(data.songs[1].typeSong, TypeSong::Ad);
    EXPECT_EQ(data.songs[2].typeSong, TypeSong::Currency_Soft);
    EXPECT_EQ(data.songs[2].audio, "songs/c.ogg");
}

// A missing gain reads as 0 dB. The bad values are a text, a number above the range and one below
// it; the exact limits are not fixed here.
TEST(SongCatalogue, AGainOutsideItsRangeNamesTheSongAndTheKey) {
    EXPECT_FLOAT_EQ(ReadDataSong(R"({"songs": [{"s_Name": "A"}]})", "c.json").songs[0].gainDb, 0.0F);
    EXPECT_FLOAT_EQ(ReadDataSong(R"({"songs": [{"s_Name": "A", "gainDb": -3.5}]})", "c.json").songs[0].gainDb, -3.5F);
    for (const char* bad : {R"("loud")", "40", "-1e9"}) {
        try {
            (void)ReadDataSong(std::string(R"({"songs": [{"s_Name": "A"}, {"s_Name": "B", "gainDb": )") + bad + "}]}",
                               "catalogue.json");
            // FAIL returns from the whole test, so the values after an accepted one are not tried.
            FAIL() << bad << " is no gain";
        } catch (const engine::JsonError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("catalogue.json"), std::string::npos) << what;
            // The index counts from 0. A valid song stands in front of the bad one so that the
            // error has to name the right entry and not simply the first.
            EXPECT_NE(what.find("songs[1]"), std::string::npos) << what;
            EXPECT_NE(what.find("gainDb"), std::string::npos) << what;
        }
    }
}

// Kinds are matched by exact case: "Ad" is one, "ad" is not, and it is not replaced by a default
// either.
TEST(SongCatalogue, AnUnknownKindNamesTheSourceAndTheKind) {
    try {
        (void)ReadDataSong(R"({"songs": [{"id": 0, "s_Name": "A", "typeSong": "ad"}]})", "catalogue.json");
        FAIL() << "a kind in the wrong case is not a kind";
    } catch (const engine::JsonError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("catalogue.json"), std::string::npos) << what;
        EXPECT_NE(what.find("typeSong \"ad\""), std::string::npos) << what;
    }
}

TEST(SongCatalogue, FactsShowLengthTempoAndDifficultyAsFarAsTheCatalogueSays) {
    const DataSong data = ReadDataSong(
        R"({"songs": [{"s_Name": "A", "bpm": 96, "seconds": 102.5, "difficulty": "Normal"},
                      {"s_Name": "B", "seconds": 59.6},
                      {"s_Name": "C", "seconds": 65, "difficulty": "Easy"},
                      {"s_Name": "D"}]})",
        "catalogue.json");
    ASSERT_EQ(data.songs.size(), 4U);
    // Seconds are rounded before they are split into minutes: 102.5 becomes 103, or 1:43, and 59.6
    // below becomes 60, which shows as 1:00 and not 0:60. Facts the catalogue lacks are left out
    // together with their separator.
    EXPECT_EQ(SongFactsText(data.songs[0]), "1:43 \u00b7 96 BPM \u00b7 Normal");
    EXPECT_EQ(SongFactsText(data.songs[1]), "1:00");
    EXPECT_EQ(SongFactsText(data.songs[2]), "1:05 \u00b7 Easy");
    EXPECT_EQ(SongFactsText(data.songs[3]), "");
}

}  // namespace
}  // namespace starhop
