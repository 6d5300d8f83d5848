/*
 * Answers which song a content id stands for and how long a run of it may last. The constructor
 * reads the game's catalogue once into a map with one entry per song and difficulty. Find looks
 * there first and then in the store, where imported songs are registered, and both paths take
 * their frame bound from MaxFramesFor.
 */
#include "server/song_book.h"

#include "game/song_content.h"
#include "level/beat_map.h"

namespace starhop {

std::int64_t SongBook::MaxFramesFor(const std::string& beatTimes, float distanceBeat, float timeCheck) {
    const BeatMapResult beats = ParseBeatMap(beatTimes, distanceBeat, timeCheck);
    // 0 is the mark for beats that make no level; the constructor leaves such a chart out.
    if (!beats.ok() || beats.map.listTimeStopPoint.empty()) return 0;
    // The same bound the headless level gives up at.
    return static_cast<std::int64_t>((beats.map.listTimeStopPoint.back() + 60) * 60);
}

SongBook::SongBook(const GameContent& content, std::string* problems) : timeCheck_(content.tuning.timeCheck) {
    for (std::size_t i = 0; i < content.catalogue->songs.size(); ++i) {
        const Song& listed = content.catalogue->songs[i];
        if (!listed.importId.empty()) continue;  // the server's own data folder holds no imports
        for (const std::string& difficulty : SongDifficulties(listed)) {
            const Song song = SongAtDifficulty(listed, difficulty);
            std::string error;
            std::optional<std::string> contentId = ContentIdOfSong(song, &error);
            if (!contentId) {
                if (problems != nullptr) *problems += error + "\n";
                // Gives up the song's remaining difficulties too, unlike beats that make no level,
                // which cost just their own chart.
                break;
            }
            KnownSong known;
            known.contentId = std::move(*contentId);
            known.name = song.s_Name;
            known.catalogueIndex = static_cast<int>(i);
            known.difficulty = difficulty;
            known.seconds = song.seconds;
            known.maxFrames = MaxFramesFor(song.s_TimeBeat, song.distanceBeat, timeCheck_);
            if (known.maxFrames == 0) {
                if (problems != nullptr)
                    *problems += "song \"" + song.s_Name + "\" at " + difficulty + ": its beats make no level\n";
                continue;
            }
            // The key is copied before the song is moved into the value. If two charts share a
            // content id, the first one stays.
            catalogue_.emplace(known.contentId, std::move(known));
        }
    }
}

std::optional<KnownSong> SongBook::Find(const std::string& contentId, RunStore& store) const {
    if (const auto found = catalogue_.find(contentId); found != catalogue_.end()) return found->second;
    std::optional<RegisteredSong> registered = store.FindSong(contentId);
    if (!registered) return std::nullopt;
    KnownSong known;
    known.contentId = contentId;
    known.name = registered->name;
    known.seconds = registered->seconds;
    known.maxFrames = MaxFramesFor(registered->beatTimes, registered->distanceBeat, timeCheck_);
    // Moved last, since the lines above still read from it.
    known.registered = std::move(registered);
    return known;
}

}  // namespace starhop
