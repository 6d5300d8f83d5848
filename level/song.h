#pragma once
// The song catalogue every screen shares. The selected song is an index into DataSong::songs.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio_clip.h"
#include "services/type_song.h"

namespace engine {
class JsonReader;
}

namespace starhop {

// One more chart of a song: the beats of another difficulty band of its note chart.
struct SongChart {
    std::string s_TimeBeat;
    float distanceBeat = 0;
};

// The chart bands of the note-chart library, easiest first.
inline constexpr std::string_view kDifficultyNames[] = {"SuperEasy", "Easy", "Normal", "Advanced", "SuperHard"};

struct Song {
    int id = 0;
    std::string s_Name;
    std::string name_bin;
    TypeSong typeSong = TypeSong::Default;
    // Decimal seconds separated by "#".
    std::string s_TimeBeat;
    float distanceBeat = 0;
    // The music file under assets/ as the catalogue names it, and the clip loaded from it
    // (a silent stand-in of the song's length when there is no file).
    std::string audio;
    std::shared_ptr<const engine::AudioClip> audioClip;
    // Why the music file named by `audio` cannot be played (the song then has no clip).
    std::string audioError{};
    // Facts the song list and the HUD show: tempo, length of the music in seconds and the chart
    // band the beats come from. 0 / empty when the catalogue does not say.
    float bpm = 0;
    float seconds = 0;
    std::string difficulty{};
    // Loudness correction in decibels, applied wherever the song plays (level and preview), so
    // every song is heard at one loudness: ours are made at it and carry what is left, an
    // imported song gets it measured at import. Within [kMinGainDb, kMaxGainDb].
    float gainDb = 0;
    // A safe opening: no fly-cam, car or obstacle is placed until the runner has met this many
    // stars, for at most four beats a star (the first song, which a new player is put into).
    // 0 for every other song.
    int safeOpeningStars = 0;
    // The content id of a song the player imported; empty for the built-in songs. Its stored
    // progress is kept under this id, so removing one song never moves another's score.
    std::string importId = {};
    // Diamonds a "Currency_Soft" song costs to unlock.
    int price = 0;
    // The song's mood ("bright", "calm", "dark", "warm", ...), with its tempo the world it suggests.
    std::string mood = {};
    // Its charts at other difficulties, by band name; `s_TimeBeat` is the chart of `difficulty`.
    std::map<std::string, SongChart> charts = {};
};

// The difficulties a song can be played at, easiest first: its own and those of its charts.
[[nodiscard]] std::vector<std::string> SongDifficulties(const Song& song);
// The song as played at `difficulty` (its beats and jump distance); the song itself when it has
// no such chart.
[[nodiscard]] Song SongAtDifficulty(const Song& song, std::string_view difficulty);

inline constexpr float kMinGainDb = -60.0F;
inline constexpr float kMaxGainDb = 12.0F;

struct DataSong {
    std::vector<Song> songs;
};

// What a player is told about a song: "1:42 · 96 BPM · Normal", leaving out what the catalogue
// does not say; empty when it says nothing.
[[nodiscard]] std::string SongFactsText(const Song& song);

void ReadJsonFields(const engine::JsonReader& reader, SongChart& record);
void ReadJsonFields(const engine::JsonReader& reader, Song& record);
void ReadJsonFields(const engine::JsonReader& reader, DataSong& record);

// Reads a catalogue text. Throws engine::JsonError naming the source and the offending song.
[[nodiscard]] DataSong ReadDataSong(std::string_view text, std::string_view source);
// Loads a catalogue from the assets folder; nullopt with `error` set when it cannot.
[[nodiscard]] std::optional<DataSong> LoadDataSong(std::string_view relativePath, std::string* error = nullptr);

}  // namespace starhop
