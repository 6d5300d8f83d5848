#include "game/song_clips.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/log.h"
#include "engine/text_assets.h"
#include "level/beat_map.h"

namespace starhop {

namespace {
constexpr float kTailSeconds = 8;  // music after the final landing: hop, fireworks, result panel

std::shared_ptr<const engine::AudioClip> StandInClip(const Song& song, float seconds) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = song.audio.empty() ? song.s_Name : song.audio;
    clip->channels = 2;
    clip->frequency = 44100;
    clip->frames = static_cast<int>(seconds * 44100.0F);
    return clip;
}

// The song's music from its file under the assets, or nullptr when the file is not there (the
// audio of a catalogue may ship separately) or cannot be used (logged).
std::shared_ptr<const engine::AudioClip> LoadSongClip(const Song& song) {
    if (song.audio.empty()) return nullptr;
    std::string error;
    std::optional<engine::TextAsset> bytes = engine::LoadTextAsset(song.audio, &error);
    if (!bytes) {
        if (error.find("no such file") == std::string::npos) engine::LogWarning("song \"" + song.s_Name + "\": " + error);
        return nullptr;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->text.data());
    std::shared_ptr<engine::AudioClip> clip =
        engine::AudioClip::DecodeOggVorbis(std::span<const std::uint8_t>(data, bytes->text.size()), song.audio, &error);
    if (!clip) engine::LogWarning("song \"" + song.s_Name + "\": " + song.audio + ": " + error);
    return clip;
}
}  // namespace

void GiveSongsClips(DataSong& catalogue, float timeCheck) {
    for (Song& song : catalogue.songs) {
        if (!song.audioClip) song.audioClip = LoadSongClip(song);
        if (song.audioClip) continue;
        const BeatMapResult beats = ParseBeatMap(song.s_TimeBeat, song.distanceBeat, timeCheck);
        const float length = beats.ok() ? beats.map.listTimeStopPoint.back() + kTailSeconds : kTailSeconds;
        song.audioClip = StandInClip(song, length);
    }
}

}  // namespace starhop
