#pragma once
// The player's stored progress, named in one place: the selected song, the first-launch marker
// and per song its best score, rank, liked flag and unlock kind. A per-song key is its prefix
// followed straight by the song number ("HigScore12", "typeSong0", "rank-2"); for a song the
// player imported, by "user-" and its content id instead ("HigScoreuser-3fa2c4d5e6f70811").
#include <string>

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

    static constexpr const char* kImportedKeyInfix = "user-";
    // The key of song `number` of the live catalogue.
    [[nodiscard]] static std::string Key(const char* prefix, int number);
};

}  // namespace starhop
