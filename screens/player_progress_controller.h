#pragma once
// The player's stored progress, named in one place: the selected song, the first-launch marker
// and per song its best score, rank, liked flag and unlock kind. A per-song key is its prefix
// followed straight by the song number ("HigScore12", "typeSong0", "rank-2"); for a song the
// player imported, by "user-" and its content id instead ("HigScoreuser-3fa2c4d5e6f70811").
#include <string>
#include <string_view>
#include <vector>

#include "engine/settings_store.h"
#include "services/type_song.h"

namespace starhop {

class PlayerProgressController {
public:
    [[nodiscard]] static int MusicPlay();
    static void SetMusicPlay(int value);

    // True while the progress has not been initialised (stored value 0 or less, or missing).
    [[nodiscard]] static bool firtApp();
    static void setFirtApp(int vl);

    [[nodiscard]] static int getHigScoreMusic(int idmusic);
    static void setHigScoreMusic(int idmusic, int score);
    [[nodiscard]] static int getRankMusic(int idmusic);
    static void setRankMusic(int idmusic, int rank);
    [[nodiscard]] static bool getLikeMusic(int idmusic);
    static void setLikeMusic(int idmusic, int like);
    // Only the exact text "Ad" reads as Ad; anything else (missing, "Currency_Soft") is Default.
    [[nodiscard]] static TypeSong getTypeMusic(int idmusic);
    static void setTypeMusic(int idmusic, TypeSong typeSong);
    // The stored kind's text as written ("Default", "Ad", "Currency_Soft"; empty when missing).
    [[nodiscard]] static std::string storedTypeName(int idmusic);

    // Best score and stars at one difficulty ("HigScoreEasy3", "rankEasy3"); the unqualified
    // entries above hold the best over every difficulty, which the song list shows.
    [[nodiscard]] static int getHigScoreMusic(int idmusic, std::string_view difficulty);
    [[nodiscard]] static int getRankMusic(int idmusic, std::string_view difficulty);
    // The difficulty the player last chose for the song; empty when never chosen.
    [[nodiscard]] static std::string getDifficultyMusic(int idmusic);
    static void setDifficultyMusic(int idmusic, std::string_view difficulty);
    // Order of the songs by when they were last played: higher is more recent, 0 never played.
    [[nodiscard]] static int getPlayedOrder(int idmusic);

    // What a finished run changes in the stored progress: bests that it beats (never lowered)
    // and the song's place among the recently played. The changes are for one commit together
    // with the run's diamonds.
    struct RunRecord {
        int best = 0;  // the best at the run's difficulty before the run
        bool newBest = false;
        std::vector<engine::SettingsStore::Setting> changes;
    };
    [[nodiscard]] static RunRecord RecordRun(int idmusic, std::string_view difficulty, int score, int rank);

    static constexpr const char* kImportedKeyInfix = "user-";
    // The key of song `number` of the live catalogue.
    [[nodiscard]] static std::string Key(const char* prefix, int number);
};

}  // namespace starhop
