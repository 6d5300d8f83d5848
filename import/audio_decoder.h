#pragma once
// Reads an audio file of any format libsndfile knows (Ogg Vorbis, MP3, FLAC, WAV and more) into
// a mono signal at an analysis rate near 22 kHz, and on the way can hand the full-quality
// samples to a FLAC writer, so a song is read once however it is used.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <stop_token>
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
    // The extension the song is stored under: ".ogg", ".mp3" or ".flac". Ogg Vorbis, MP3 and
    // FLAC sources are kept byte for byte (`keptAsIs`); anything else is stored as FLAC.
    std::string storedExtension;
    bool keptAsIs = false;
    std::string format;  // what libsndfile calls the container and encoding
    // Set when the file is cut short or damaged part way: the samples are those up to where it
    // stops being whole, and this says so ("the file ends after 1:20 of 2:40").
    std::string damage;
    // EBU R128 integrated loudness (LUFS) and true peak (dBTP) of the source at its own rate;
    // -inf when the song is silent.
    double loudnessLufs = 0;
    double truePeakDb = 0;
    [[nodiscard]] double seconds() const {
        return sourceFrequency > 0 ? static_cast<double>(sourceFrames) / sourceFrequency : 0.0;
    }
};

inline constexpr int kAnalysisFrequency = 22050;

// What playback should add to reach -14 LUFS without the true peak passing -1 dBTP, in dB.
[[nodiscard]] float LoudnessGainDb(const DecodedAudio& audio);

// Reads `path`. When `flacOutput` is not empty and the source is not kept as it is, its samples
// are also written there as FLAC (channels and rate kept); `keepCompressed` false converts an
// Ogg Vorbis, MP3 or FLAC source too. Throws ImportError "<file>: <cause>" when the file is
// missing, is not a regular file (a device or a pipe never ends), starts with no audio header,
// has more than two channels, holds no samples or cannot be written; ImportCancelled once `stop`
// is requested.
[[nodiscard]] DecodedAudio DecodeAudioFile(const std::filesystem::path& path,
                                           const std::filesystem::path& flacOutput = {},
                                           const ImportProgress& progress = {}, bool keepCompressed = true,
                                           const std::stop_token& stop = {});

// Throws ImportError unless `path` names a regular file (after links): no such file, a folder,
// or a device, pipe or socket.
void RequireRegularFile(const std::filesystem::path& path);

// The same from bytes in memory; `name` stands for the file in errors.
[[nodiscard]] DecodedAudio DecodeAudioBytes(std::span<const std::uint8_t> bytes, std::string_view name);

}  // namespace starhop
