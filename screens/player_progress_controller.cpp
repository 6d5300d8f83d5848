/*
 * Reads and writes the player's progress as single entries in the preferences store and keeps no
 * copy of its own. Per-song calls build their entry name through Key, which looks the number up in
 * the live catalogue, so the same number can lead to another entry once the catalogue changes. The
 * getters and setters act on the store at once; RecordRun only reads it and returns the changes
 * for its caller to commit.
 */
#include "screens/player_progress_controller.h"

#include "engine/player_prefs.h"
#include "screens/song_slots.h"

namespace starhop {

namespace {
// These texts are part of the stored data: changing one, odd spelling included, cuts players off
// from what they have saved under it.
constexpr const char* kMusicPlay = "musicplay";
constexpr const char* kFirtApp = "firtApp";
constexpr const char* kHigScore = "HigScore";
constexpr const char* kRank = "rank";
constexpr const char* kLike = "Like";
constexpr const char* kTypeSong = "typeSong";
constexpr const char* kDifficulty = "difficulty";
constexpr const char* kPlayed = "playedOrder";
// One entry for the whole game, used without a song number; it holds the order number given to the
// latest recorded run.
constexpr const char* kPlayCounter = "playCounter";

// The difficulty goes between prefix and song, so Key can treat the result as an ordinary prefix:
// "rank" and "Easy" become "rankEasy", and song 3 then gives "rankEasy3".
std::string PerDifficulty(const char* prefix, std::string_view difficulty) {
    return std::string(prefix) + std::string(difficulty);
}
}  // namespace

std::string PlayerProgressController::Key(const char* prefix, int number) {
    // An imported song's number changes when another imported song is removed; its content id
    // does not, so its progress stays its own.
    if (const DataSong* songs = Catalogue();
        songs != nullptr && number >= 0 && static_cast<std::size_t>(number) < songs->songs.size()) {
        const std::string& id = songs->songs[static_cast<std::size_t>(number)].importId;
        if (!id.empty()) return std::string(prefix) + kImportedKeyInfix + id;
    }
    // Songs without a content id end here, and so does a number that is negative or beyond the
    // catalogue, or any number while there is no catalogue.
    return std::string(prefix) + std::to_string(number);
}

int PlayerProgressController::MusicPlay() { return engine::PlayerPrefs::GetInt(kMusicPlay); }
void PlayerProgressController::SetMusicPlay(int value) { engine::PlayerPrefs::SetInt(kMusicPlay, value); }

// The sense is inverted: true means the marker has not been set, and setFirtApp(1) makes it false.
bool PlayerProgressController::firtApp() { return engine::PlayerPrefs::GetInt(kFirtApp) <= 0; }
void PlayerProgressController::setFirtApp(int vl) { engine::PlayerPrefs::SetInt(kFirtApp, vl); }

int PlayerProgressController::getHigScoreMusic(int idmusic) {
    return engine::PlayerPrefs::GetInt(Key(kHigScore, idmusic));
}
void PlayerProgressController::setHigScoreMusic(int idmusic, int score) {
    engine::PlayerPrefs::SetInt(Key(kHigScore, idmusic), score);
}

int PlayerProgressController::getRankMusic(int idmusic) { return engine::PlayerPrefs::GetInt(Key(kRank, idmusic)); }
void PlayerProgressController::setRankMusic(int idmusic, int rank) {
    engine::PlayerPrefs::SetInt(Key(kRank, idmusic), rank);
}

bool PlayerProgressController::getLikeMusic(int idmusic) {
    return engine::PlayerPrefs::GetInt(Key(kLike, idmusic)) > 0;
}
void PlayerProgressController::setLikeMusic(int idmusic, int like) {
    engine::PlayerPrefs::SetInt(Key(kLike, idmusic), like);
}

TypeSong PlayerProgressController::getTypeMusic(int idmusic) {
    return engine::PlayerPrefs::GetString(Key(kTypeSong, idmusic)) == "Ad" ? TypeSong::Ad : TypeSong::Default;
}
// Lets a caller tell a missing entry or an unfamiliar kind from a stored "Default", which
// getTypeMusic folds into one value.
std::string PlayerProgressController::storedTypeName(int idmusic) {
    return engine::PlayerPrefs::GetString(Key(kTypeSong, idmusic));
}
void PlayerProgressController::setTypeMusic(int idmusic, TypeSong typeSong) {
    engine::PlayerPrefs::SetString(Key(kTypeSong, idmusic), TypeSongName(typeSong));
}

int PlayerProgressController::getHigScoreMusic(int idmusic, std::string_view difficulty) {
    // The joined prefix is a temporary that lives to the end of the full expression, so the
    // pointer from c_str() is valid while Key copies it.
    return engine::PlayerPrefs::GetInt(Key(PerDifficulty(kHigScore, difficulty).c_str(), idmusic));
}

int PlayerProgressController::getRankMusic(int idmusic, std::string_view difficulty) {
    return engine::PlayerPrefs::GetInt(Key(PerDifficulty(kRank, difficulty).c_str(), idmusic));
}

std::string PlayerProgressController::getDifficultyMusic(int idmusic) {
    return engine::PlayerPrefs::GetString(Key(kDifficulty, idmusic));
}

void PlayerProgressController::setDifficultyMusic(int idmusic, std::string_view difficulty) {
    engine::PlayerPrefs::SetString(Key(kDifficulty, idmusic), difficulty);
}

int PlayerProgressController::getPlayedOrder(int idmusic) { return engine::PlayerPrefs::GetInt(Key(kPlayed, idmusic)); }

// Nothing is stored here. Until the caller commits the changes, another call compares with the
// same bests and hands out the same order number.
PlayerProgressController::RunRecord PlayerProgressController::RecordRun(int idmusic, std::string_view difficulty,
                                                                        int score, int rank) {
    RunRecord record;
    record.best = getHigScoreMusic(idmusic, difficulty);
    // Judged at the run's difficulty alone. With 80 stored for Easy and 120 overall, a score of
    // 100 is a new best; it raises the Easy entry and leaves the overall one at 120.
    record.newBest = score > record.best;
    // Adds a change only when the value beats the stored one, so an equal result adds none. Score
    // and rank are compared separately, and the bests of a song may stem from different runs.
    const auto raise = [&](const std::string& key, int value) {
        if (value > engine::PlayerPrefs::GetInt(key)) record.changes.push_back({key, value});
    };
    raise(Key(PerDifficulty(kHigScore, difficulty).c_str(), idmusic), score);
    raise(Key(PerDifficulty(kRank, difficulty).c_str(), idmusic), rank);
    raise(Key(kHigScore, idmusic), score);
    raise(Key(kRank, idmusic), rank);
    // The counter and the song's entry must be committed together: after 41 both become 42, which
    // puts this song ahead of those played earlier.
    const int order = engine::PlayerPrefs::GetInt(kPlayCounter) + 1;
    record.changes.push_back({kPlayCounter, order});
    record.changes.push_back({Key(kPlayed, idmusic), order});
    return record;
}

}  // namespace starhop
