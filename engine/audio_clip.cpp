/*
 * Builds clips in three ways: decoding an Ogg Vorbis stream to float samples, leaving a song in
 * its file and noting only its format and length, or filling a buffer with silence. The first two
 * open an AudioStream to learn channels, frequency and frames, and return null with the reason in
 * the caller's error string on failure. A clip's frames are set in each case, its samples only
 * when decoded or silent.
 */
#include "engine/audio_clip.h"

#include "engine/audio_stream.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine {
namespace {
// About 23 minutes of 48 kHz stereo.
constexpr std::size_t kMaxSamples = 128U << 20;
// Decoding goes through a scratch buffer of this many frames; for stereo that is 8192 values, or
// 16 KiB.
constexpr std::size_t kChunkFrames = 4096;
}  // namespace

// Through the same stream decoder the songs play from, read to its end.
std::shared_ptr<AudioClip> AudioClip::DecodeOggVorbis(std::span<const std::uint8_t> bytes, std::string name,
                                                      std::string* error) {
    const auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        if (error != nullptr) *error = "audio clip " + why;
        return nullptr;
    };
    std::string why;
    const std::unique_ptr<AudioStream> stream = AudioStream::Open(bytes, name, &why);
    if (!stream) return fail(why);
    auto clip = std::make_shared<AudioClip>();
    // The name is moved from here on, so later failures quote clip->name.
    clip->name = std::move(name);
    clip->channels = stream->channels();
    clip->frequency = stream->frequency();
    const auto channels = static_cast<std::size_t>(clip->channels);
    // Checked before the reserve below, so that a stream announcing a huge length is refused
    // without allocating for it. The limit counts samples of all channels together.
    if (static_cast<std::uint64_t>(stream->frames()) * channels >= kMaxSamples) {
        return fail(clip->name + ": longer than allowed");
    }
    clip->samples.reserve(static_cast<std::size_t>(stream->frames()) * channels);
    std::vector<std::int16_t> chunk(kChunkFrames * channels);
    for (;;) {
        const std::int64_t got = stream->Read(chunk);
        // Zero or less ends the loop; whatever was decoded up to then stays in the clip.
        if (got <= 0) break;
        // Read counts frames, hence the factor for channels. Dividing by 32768 maps -32768 to -1
        // and 32767 to just under 1.
        for (std::size_t i = 0; i < static_cast<std::size_t>(got) * channels; ++i)
            clip->samples.push_back(static_cast<float>(chunk[i]) / 32768.0F);
    }
    if (clip->samples.empty())
        return fail(clip->name + ": " + (stream->damaged() ? "damaged stream" : "stream holds no audio"));
    // Counted from the samples really decoded, so the length fits the data even if the stream
    // announced another.
    clip->frames = static_cast<int>(clip->samples.size() / channels);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::OpenStream(const std::filesystem::path& file, std::string name,
                                                 std::string* error) {
    const std::unique_ptr<AudioStream> stream = AudioStream::Open(file, error);
    if (!stream) return nullptr;
    // Frames are kept as an int, so a larger count would not survive the cast below.
    if (stream->frames() > INT_MAX) {
        if (error != nullptr) *error = file.string() + ": longer than allowed";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = stream->channels();
    clip->frequency = stream->frequency();
    clip->frames = static_cast<int>(stream->frames());
    // The path is what makes streamed() and loaded() true while samples stays empty. The stream
    // opened above is closed on return.
    clip->streamFile = file;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Silent(std::string name, float seconds, int frequency, int channels) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = channels;
    clip->frequency = frequency;
    // Negative durations give an empty clip. Half a second at 44100 Hz is 22050 frames, or 44100
    // samples in stereo.
    clip->frames = static_cast<int>(std::lround(std::max(0.0F, seconds) * static_cast<float>(frequency)));
    clip->samples.assign(static_cast<std::size_t>(clip->frames) * static_cast<std::size_t>(channels), 0.0F);
    return clip;
}

}  // namespace engine
