/*
 * Runs each song's beat text through ParseBeatMap with that song's own spacing and collects the
 * failures with zero-based index, name and error; the parsed maps are discarded.
 */
#include "game/catalogue_check.h"

#include <cstddef>

#include "level/beat_map.h"

namespace starhop {

std::string CheckCatalogue(const DataSong& catalogue) {
    std::string problems;
    for (std::size_t i = 0; i < catalogue.songs.size(); ++i) {
        const Song& song = catalogue.songs[i];
        const BeatMapResult result = ParseBeatMap(song.s_TimeBeat, song.distanceBeat);
        if (!result.ok()) {
            problems += "song " + std::to_string(i) + " \"" + song.s_Name + "\": " + result.error + "\n";
        }
    }
    return problems;
}

}  // namespace starhop
