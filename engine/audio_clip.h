#pragma once
// Audio: decoded interleaved float samples in [-1, 1], or a song left in its file and
// streamed from there by the backend (`streamFile` set, no samples).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    std::string name;
    std::vector<float> samples;  // interleaved, channels values a frame
    int channels = 0;
    int frequency = 0;                 // frames a second
    int frames = 0;                    // kept when the sample data is unloaded
    std::filesystem::path streamFile;  // set for a clip played from its file

    [[nodiscard]] bool streamed() const { return !streamFile.empty(); }

    [[nodiscard]] float length() const {
        return frequency > 0 ? static_cast<float>(frames) / static_cast<float>(frequency) : 0.0F;
    }
    [[nodiscard]] bool loaded() const { return !samples.empty() || frames == 0 || streamed(); }
    // Frees the samples; length, channels and frequency stay.
    void UnloadAudioData() { std::vector<float>().swap(samples); }

    // Ogg Vorbis bytes. Nullptr with `error` set when they are not a readable Ogg Vorbis stream.
    [[nodiscard]] static std::shared_ptr<AudioClip> DecodeOggVorbis(std::span<const std::uint8_t> bytes,
                                                                    std::string name, std::string* error = nullptr);
    // A clip streamed from an Ogg Vorbis, FLAC or MP3 file, told apart by its content: the file's
    // header and first packets are checked and its decoded length read; nothing is decoded ahead.
    // Nullptr with `error` set (naming the file) when it cannot be played.
    [[nodiscard]] static std::shared_ptr<AudioClip> OpenStream(const std::filesystem::path& file, std::string name,
                                                               std::string* error = nullptr);
    // A clip of silence, for tests and stand-ins.
    [[nodiscard]] static std::shared_ptr<AudioClip> Silent(std::string name, float seconds, int frequency = 44100,
                                                           int channels = 2);
};

}  // namespace engine
