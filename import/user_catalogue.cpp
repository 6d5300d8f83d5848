/*
 * Turns catalogue text into checked records and back. The JSON reader settles structure and kinds
 * first, then ReadUserCatalogue tests the values and throws at the first entry that breaks a rule,
 * so a caller gets a complete catalogue or none. Writing checks nothing: records must already obey
 * these rules to be readable again.
 */
#include "import/user_catalogue.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "content/note_data.h"

namespace starhop {

namespace {
// The index counts from zero, so the third song's tempo is reported as songs[2].bpm.
[[noreturn]] void Reject(std::string_view source, std::size_t index, const std::string& key, const std::string& what) {
    const std::string path = "songs[" + std::to_string(index) + "]." + key;
    throw engine::JsonError(std::string(source), 0, 0, path, what);
}

// Both bounds are allowed; NaN and the infinities are not.
bool InRange(float value, float low, float high) { return std::isfinite(value) && value >= low && value <= high; }
}  // namespace

bool IsContentId(std::string_view id) {
    // Ids become file names, so the exact length and alphabet also keep out separators and dots.
    // Capitals are refused, which leaves one spelling per id.
    if (id.size() != 16) return false;
    for (const char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

UserCatalogue ReadUserCatalogue(std::string_view text, std::string_view source) {
    UserCatalogue catalogue = engine::ReadJsonRecord<UserCatalogue>(text, source);
    std::set<std::string> seen;
    for (std::size_t i = 0; i < catalogue.songs.size(); ++i) {
        const UserSong& song = catalogue.songs[i];
        if (!IsContentId(song.id)) Reject(source, i, "id", "\"" + song.id + "\" is not a content id (16 hex digits)");
        // insert reports false for an id already in the set, so the later of two equal entries is
        // the one named.
        if (!seen.insert(song.id).second) Reject(source, i, "id", "\"" + song.id + "\" comes twice");
        if (!DifficultyFromName(song.difficulty))
            Reject(source, i, "difficulty", "unknown difficulty \"" + song.difficulty + "\"");
        if (!InRange(song.distanceBeat, 0, 60)) Reject(source, i, "distanceBeat", "must lie between 0 and 60 seconds");
        if (!InRange(song.bpm, 0, 1000)) Reject(source, i, "bpm", "must lie between 0 and 1000");
        if (!InRange(song.seconds, 0, 86400)) Reject(source, i, "seconds", "must lie between 0 and a day");
        if (song.beats < 0) Reject(source, i, "beats", "must not be negative");
    }
    return catalogue;
}

std::string WriteUserCatalogue(const UserCatalogue& catalogue) {
    nlohmann::json songs = nlohmann::json::array();
    for (const UserSong& song : catalogue.songs) {
        songs.push_back({{"id", song.id},
                         {"s_Name", song.s_Name},
                         {"difficulty", song.difficulty},
                         {"distanceBeat", song.distanceBeat},
                         {"bpm", song.bpm},
                         {"seconds", song.seconds},
                         {"beats", song.beats},
                         {"source", song.source}});
    }
    // Names may hold bytes that are not UTF-8; `replace` writes a substitute character for them,
    // where the default handler would throw.
    return nlohmann::json{{"songs", songs}}.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace starhop
