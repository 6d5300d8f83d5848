#include "game/song_clips.h"

#include <filesystem>
#include <memory>
#include <string>

#include "engine/log.h"
#include "engine/paths.h"
#include "level/beat_map.h"

namespace starhop {

namespace {
constexpr float kTailSeconds = 8;  // music after the final landing: hop, fireworks, result panel

std::shared_ptr<const engine::AudioClip> StandInClip(const Song& song, float seconds) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = song.s_Name;
    clip->channels = 2;
    clip->frequency = 44100;
    clip->frames = static_cast<int>(seconds * 44100.0F);
    return clip;
}

// The song's music, streamed from its Ogg file under the assets. Nullptr with `error` set when the
// file is missing, outside the assets or not playable.
std::shared_ptr<const engine::AudioClip> OpenSongClip(const Song& song, std::string& error) {
    const std::filesystem::path relative = std::filesystem::path(song.audio).lexically_normal();
    if (relative.is_absolute() || (relative.begin() != relative.end() && *relative.begin() == "..")) {
        error = song.audio + ": not a path inside the assets";
        return nullptr;
    }
    const std::filesystem::path root = engine::AssetsRoot();
    if (root.empty()) {
        error = song.audio + ": no assets folder";
        return nullptr;
    }
    return engine::AudioClip::OpenStream(root / relative, song.audio, &error);
}
}  // namespace

void GiveSongsClips(DataSong& catalogue, float timeCheck) {
    for (Song& song : catalogue.songs) {
        if (song.audioClip) continue;
        if (!song.audio.empty()) {
            std::string error;
            song.audioClip = OpenSongClip(song, error);
            if (!song.audioClip) {
                song.audioError = "song \"" + song.s_Name + "\": " + error;
                engine::LogError(song.audioError);
            }
            continue;
        }
        // A catalogue without music files (tests, tools) plays silence as long as its beats.
        const BeatMapResult beats = ParseBeatMap(song.s_TimeBeat, song.distanceBeat, timeCheck);
        const float length = beats.ok() ? beats.map.listTimeStopPoint.back() + kTailSeconds : kTailSeconds;
        song.audioClip = StandInClip(song, length);
    }
}

}  // namespace starhop
