#pragma once
// Reads an audio file of any format libsndfile knows (Ogg Vorbis, MP3, FLAC, WAV and more) into
// a mono signal at an analysis rate near 22 kHz, and on the way can hand the full-quality
// samples to an Ogg Vorbis writer, so a song is read once however it is used.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace starhop {

// Called with the fraction done, 0..1, from the thread that does the work.
using ImportProgress = std::function<void(float fraction)>;

struct DecodedAudio {
    std::vector<float> mono;  // the channels' mean, at `frequency`
    int frequency = 0;        // analysis rate: the source rate divided by a whole number
    int sourceFrequency = 0;
    int channels = 0;
    std::int64_t sourceFrames = 0;
    bool oggVorbis = false;  // the source is already what the game plays
    std::string format;      // what libsndfile calls the container and encoding
    [[nodiscard]] double seconds() const {
        return sourceFrequency > 0 ? static_cast<double>(sourceFrames) / sourceFrequency : 0.0;
    }
};

inline constexpr int kAnalysisFrequency = 22050;

// Reads `path`. When `oggOutput` is not empty and the source is not Ogg Vorbis already, its
// samples are also written there as Ogg Vorbis (channels and rate kept). Throws ImportError "<file>: <cause>" when the
// file is missing, is no audio libsndfile can read, holds no samples or cannot be written.
[[nodiscard]] DecodedAudio DecodeAudioFile(const std::filesystem::path& path,
                                           const std::filesystem::path& oggOutput = {},
                                           const ImportProgress& progress = {});

// The same from bytes in memory; `name` stands for the file in errors.
[[nodiscard]] DecodedAudio DecodeAudioBytes(std::span<const std::uint8_t> bytes, std::string_view name);

}  // namespace starhop
