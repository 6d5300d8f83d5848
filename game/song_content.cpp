#include "game/song_content.h"

#include "engine/paths.h"
#include "leaderboard/song_content_id.h"

namespace starhop {

std::optional<std::string> ContentIdOfSong(const Song& song, std::string* error) {
    // A song without a music file (tests, tools) plays a silent stand-in: its level alone names it.
    std::string audioHash = "silent";
    if (!song.audio.empty()) {
        // Imported songs name their file in the data folder; the catalogue's are under the assets.
        const std::filesystem::path path(song.audio);
        std::string readError;
        std::optional<std::string> hash =
            AudioSha256(path.is_absolute() ? path : engine::AssetsRoot() / path, &readError);
        if (!hash) {
            if (error != nullptr) *error = "song \"" + song.s_Name + "\": " + readError;
            return std::nullopt;
        }
        audioHash = std::move(*hash);
    }
    return SongContentId(song.s_TimeBeat, song.distanceBeat, audioHash);
}

}  // namespace starhop
