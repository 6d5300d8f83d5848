#pragma once
// An Ogg Vorbis file decoded piece by piece into 16-bit interleaved frames, for playing a song
// from its file without holding it decoded. Mono and stereo only; the file is read as needed.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace engine {

class OggStream {
public:
    // Nullptr with `error` set (naming the file) when the file is missing or not a playable
    // mono or stereo Ogg Vorbis stream.
    [[nodiscard]] static std::unique_ptr<OggStream> Open(const std::filesystem::path& file, std::string* error = nullptr);
    ~OggStream();
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    [[nodiscard]] int channels() const { return channels_; }
    [[nodiscard]] int frequency() const { return frequency_; }
    // Frames in the whole stream, as decoded (encoder padding excluded).
    [[nodiscard]] std::int64_t frames() const { return frames_; }
    // The frame the next Read starts at.
    [[nodiscard]] std::int64_t position() const { return position_; }
    // True once a read met damage it could not step over; the stream then reads as ended.
    [[nodiscard]] bool damaged() const { return damaged_; }

    // Fills `out` (interleaved, channels() values a frame) from position(); returns the frames
    // written, 0 at the end. Does not allocate.
    [[nodiscard]] std::int64_t Read(std::span<std::int16_t> out);
    // Moves to `frame` (clamped to the stream), to the sample. False when the file cannot seek.
    bool Seek(std::int64_t frame);

private:
    OggStream() = default;
    struct File;
    std::unique_ptr<File> file_;
    int channels_ = 0;
    int frequency_ = 0;
    std::int64_t frames_ = 0;
    std::int64_t position_ = 0;
    bool damaged_ = false;
};

}  // namespace engine
