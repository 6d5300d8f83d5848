/*
 * Builds playable song entries from the imported songs the library lists. An entry is taken only
 * if its beat text parses and its audio opens; the first failure is logged and drops that song
 * alone, so one broken import does not hide the others.
 */
#include "import/user_songs.h"

#include "engine/files.h"
#include "engine/log.h"
#include "level/beat_map.h"

namespace starhop {

std::optional<Song> UserSongEntry(const UserLibrary& library, const UserSong& entry) {
    const auto fail = [&](const std::string& what) -> std::optional<Song> {
        engine::LogWarning("imported song \"" + entry.s_Name + "\" (" + entry.id + "): " + what + "; it is not listed");
        return std::nullopt;
    };
    Song song;
    song.s_Name = entry.s_Name;
    song.distanceBeat = entry.distanceBeat;
    song.importId = entry.id;
    std::string error;
    if (!engine::ReadFile(library.BeatTextPath(entry.id), song.s_TimeBeat, &error)) return fail(error);
    // Import ends the file with a newline that is not part of the beat text.
    while (!song.s_TimeBeat.empty() && (song.s_TimeBeat.back() == '\n' || song.s_TimeBeat.back() == '\r')) {
        song.s_TimeBeat.pop_back();
    }
    const BeatMapResult beats = ParseBeatMap(song.s_TimeBeat, song.distanceBeat);
    if (!beats.ok()) return fail(library.BeatTextPath(entry.id).string() + ": " + beats.error);
    const std::filesystem::path audio = library.AudioPath(entry.id);
    song.audio = audio.string();
    song.audioClip = engine::AudioClip::OpenStream(audio, song.audio, &error);
    if (!song.audioClip) return fail(error);
    // A tempo the importer was unsure of is better left unsaid than shown doubled or halved.
    song.bpm = entry.bpmConfident ? entry.bpm : 0;
    // The length comes from the opened audio, not from the catalogue entry.
    song.seconds = song.audioClip->length();
    song.difficulty = entry.difficulty;
    song.gainDb = entry.gainDb;
    return song;
}

void AppendUserSongs(DataSong& catalogue, const UserLibrary& library) {
    for (const UserSong& entry : library.Songs()) {
        std::optional<Song> song = UserSongEntry(library, entry);
        if (!song) continue;
        // Numbered by the list as it grows, so a skipped song leaves no gap: after 10 built-in
        // songs the first two usable ones get 10 and 11.
        song->id = static_cast<int>(catalogue.songs.size());
        catalogue.songs.push_back(std::move(*song));
    }
}

}  // namespace starhop
