/*
 * Hashes a tagged, newline-separated text of a song's level data into its content id, and hashes a
 * music file that is read whole into memory; that second digest is the id's last part.
 */
#include "leaderboard/song_content_id.h"

#include <cstdio>

#include "engine/files.h"
#include "leaderboard/sha256.h"

namespace starhop {

std::string SongContentId(std::string_view beatTimes, float distanceBeat, std::string_view audioSha256) {
    // %.9g names every float exactly, the same way in every C library.
    char distance[32];
    std::snprintf(distance, sizeof distance, "%.9g", static_cast<double>(distanceBeat));
    std::string text = "starhop-song-v1\n";
    // The newline after each part keeps neighbours apart: without it, different splits of the same
    // characters would share an id.
    text.append(beatTimes).append("\n").append(distance).append("\n").append(audioSha256).append("\n");
    return Sha256Hex(text);
}

std::optional<std::string> AudioSha256(const std::filesystem::path& file, std::string* error) {
    std::string bytes;
    std::string readError;
    if (!engine::ReadFile(file, bytes, &readError)) {
        if (error != nullptr) *error = file.string() + ": " + readError;
        return std::nullopt;
    }
    return Sha256Hex(bytes);
}

}  // namespace starhop
