/*
 * Turns the text of a user catalogue or of one song's side record into checked structs, and
 * structs back into JSON. Both readers parse with the engine's record reader and then put each
 * song through the same check, so a value refused in one text is refused in the other; the
 * catalogue reader also looks for repeated ids. Both writers build a song's JSON with one
 * function, which keeps a record equal to its catalogue entry. The writers check nothing and take
 * songs as they are.
 */
#include "import/user_catalogue.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "content/note_data.h"
#include "level/song.h"

namespace starhop {

namespace {
bool InRange(float value, float low, float high) { return std::isfinite(value) && value >= low && value <= high; }

// `prefix` leads the key in errors: "songs[2]." in a catalogue, nothing in a side record.
void CheckSong(const UserSong& song, std::string_view source, const std::string& prefix) {
    // Line and column go in as 0, 0 since the check runs on parsed structs, which no longer know
    // their place in the text; the key, such as songs[2].bpm, tells where to look.
    const auto reject = [&](const std::string& key, const std::string& what) {
        throw engine::JsonError(std::string(source), 0, 0, prefix + key, what);
    };
    if (!IsContentId(song.id)) reject("id", "\"" + song.id + "\" is not a content id (16 hex digits)");
    if (!DifficultyFromName(song.difficulty)) reject("difficulty", "unknown difficulty \"" + song.difficulty + "\"");
    if (!InRange(song.distanceBeat, 0, 60)) reject("distanceBeat", "must lie between 0 and 60 seconds");
    if (!InRange(song.bpm, 0, 1000)) reject("bpm", "must lie between 0 and 1000");
    if (!InRange(song.seconds, 0, 86400)) reject("seconds", "must lie between 0 and a day");
    if (song.beats < 0) reject("beats", "must not be negative");
    if (!InRange(song.gainDb, kMinGainDb, kMaxGainDb)) {
        reject("gainDb", "must lie between " + std::to_string(static_cast<int>(kMinGainDb)) + " and " +
                             std::to_string(static_cast<int>(kMaxGainDb)) + " dB");
    }
}

nlohmann::json SongJson(const UserSong& song) {
    return {{"id", song.id},
            {"s_Name", song.s_Name},
            {"difficulty", song.difficulty},
            {"distanceBeat", song.distanceBeat},
            {"bpm", song.bpm},
            {"bpmConfident", song.bpmConfident},
            {"seconds", song.seconds},
            {"beats", song.beats},
            {"source", song.source},
            {"gainDb", song.gainDb}};
}

std::string Dump(const nlohmann::json& json) {
    // Names can hold bytes that are not UTF-8, on which dump would throw by default; replace
    // writes U+FFFD for them instead.
    return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}
}  // namespace

bool IsContentId(std::string_view id) {
    if (id.size() != 16) return false;
    for (const char c : id) {
        // Uppercase hex is refused too: ids become file names and are compared as text.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

UserCatalogue ReadUserCatalogue(std::string_view text, std::string_view source) {
    UserCatalogue catalogue = engine::ReadJsonRecord<UserCatalogue>(text, source);
    std::set<std::string> seen;
    for (std::size_t i = 0; i < catalogue.songs.size(); ++i) {
        const UserSong& song = catalogue.songs[i];
        const std::string prefix = "songs[" + std::to_string(i) + "].";
        CheckSong(song, source, prefix);
        // insert gives false in second when the id is already there, so the error names the later
        // of the two entries.
        if (!seen.insert(song.id).second) {
            throw engine::JsonError(std::string(source), 0, 0, prefix + "id", "\"" + song.id + "\" comes twice");
        }
    }
    return catalogue;
}

UserSong ReadUserSongRecord(std::string_view text, std::string_view source) {
    UserSong song = engine::ReadJsonRecord<UserSong>(text, source);
    CheckSong(song, source, "");
    return song;
}

std::string WriteUserSongRecord(const UserSong& song) { return Dump(SongJson(song)); }

std::string WriteUserCatalogue(const UserCatalogue& catalogue) {
    nlohmann::json songs = nlohmann::json::array();
    for (const UserSong& song : catalogue.songs) songs.push_back(SongJson(song));
    return Dump(nlohmann::json{{"songs", songs}});
}

}  // namespace starhop
