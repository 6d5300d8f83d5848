/*
 * Runs the command line in process through starhop::RunApp and judges it by exit code and captured
 * streams. A bot's run is recorded to a script, then replayed from that script and compared. The
 * other tests cover a song with nothing to play it and the beatmap command on a good and a
 * malformed list.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "app/app_mode.h"
#include "engine/player_prefs.h"
#include "tests/support/temp_folder.h"

namespace {

struct Output {
    int code;
    std::string out;
    std::string err;
};

Output Starhop(std::vector<std::string> args) {
    args.insert(args.begin(), "starhop");
    std::ostringstream out;
    std::ostringstream err;
    const int code = starhop::RunApp(args, out, err);
    return {code, out.str(), err.str()};
}

TEST(LevelModes, RecordedRunReplaysToTheSameLine) {
    engine::testing::TempFolder folder;
    const std::string data = folder.path().string();
    const std::string script = (folder / "run.jsonl").string();
    const Output recorded =
        Starhop({"--headless", "--song", "0", "--autoplay", "--seed", "4", "--data-dir", data, "--record", script});
    ASSERT_EQ(recorded.code, 0) << recorded.err;
    EXPECT_NE(recorded.out.find("\"outcome\":\"complete\""), std::string::npos) << recorded.out;
    // Without --autoplay the input has to come from the script; seed and song must match the
    // recording.
    const Output replayed =
        Starhop({"--headless", "--song", "0", "--seed", "4", "--data-dir", data, "--replay", script});
    ASSERT_EQ(replayed.code, 0) << replayed.err;
    // The same run, field by field; only what the device had stored as its best moved on.
    nlohmann::json first = nlohmann::json::parse(recorded.out);
    const nlohmann::json again = nlohmann::json::parse(replayed.out);
    // Both runs share a data folder, so the recorded score is already the stored best, and
    // equalling it is no new best.
    EXPECT_EQ(again["best"], first["score"]);
    EXPECT_EQ(again["newBest"], false);
    first["best"] = again["best"];
    first["newBest"] = again["newBest"];
    EXPECT_EQ(again, first);
    engine::PlayerPrefs::Reset();
}

TEST(LevelModes, SongNeedsSomethingToPlayIt) {
    const Output output = Starhop({"--headless", "--song", "0"});
    EXPECT_EQ(output.code, 2);
    EXPECT_NE(output.err.find("--autoplay or --replay"), std::string::npos);
}

TEST(LevelModes, BeatmapPrintsAcceptedBeatsOrTheError) {
    const Output good = Starhop({"beatmap", "--distance", "0.5", "1#1.2#2#2.1#3.5"});
    EXPECT_EQ(good.code, 0);
    // The whole output is compared, so key order and number format count too; "parsed" covers all
    // five beats, not just the two accepted.
    EXPECT_EQ(good.out, "{\"accepted\":[1.0,3.5],\"landings\":[2.0,5.0],\"gaps\":[1.0,2.5],\"parsed\":5}\n");
    const Output bad = Starhop({"beatmap", "--distance", "0.5", "1#2#"});
    EXPECT_EQ(bad.code, 1);
    // The error is read from standard output, with code 1 rather than the 2 of a refused command
    // line.
    EXPECT_NE(bad.out.find("trailing"), std::string::npos);
}

}  // namespace
