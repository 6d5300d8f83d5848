#pragma once
// The catalogue of the player's own songs, kept in the writable data folder beside their audio
// and beat texts. Entries name no paths: a song's files are found from its content id alone,
// so a catalogue edited from outside cannot point the game at other files. Each song also keeps
// its own entry in a side record (<id>.song.json) beside its audio, from which a damaged
// catalogue is rebuilt.
#include <string>
#include <string_view>
#include <vector>

#include "engine/json_reader.h"

namespace starhop {

struct UserSong {
    std::string id;  // content id: 16 lowercase hex digits of the SHA-256 of the imported file
    std::string s_Name;
    std::string difficulty = "Normal";
    float distanceBeat = 0.6F;
    float bpm = 0;
    bool bpmConfident = false;  // the tempo is clear enough to tell the player
    float seconds = 0;
    int beats = 0;
    std::string source;  // the imported file's name, for the player's information
    float gainDb = 0;    // what playback adds to reach the loudness every song is played at
};
STARHOP_JSON_RECORD(UserSong, id, s_Name, difficulty, distanceBeat, bpm, bpmConfident, seconds, beats, source, gainDb)

struct UserCatalogue {
    std::vector<UserSong> songs;
};
STARHOP_JSON_RECORD(UserCatalogue, songs)

[[nodiscard]] bool IsContentId(std::string_view id);

// Reads a user catalogue text. Throws engine::JsonError naming the source and the key when the
// text is no JSON, a field has the wrong kind, an id is no content id, a number is out of range
// or an id comes twice.
[[nodiscard]] UserCatalogue ReadUserCatalogue(std::string_view text, std::string_view source);
[[nodiscard]] std::string WriteUserCatalogue(const UserCatalogue& catalogue);

// One song's side record: the same fields as its catalogue entry, checked the same way.
[[nodiscard]] UserSong ReadUserSongRecord(std::string_view text, std::string_view source);
[[nodiscard]] std::string WriteUserSongRecord(const UserSong& song);

}  // namespace starhop
