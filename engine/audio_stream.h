#pragma once
// A song file decoded piece by piece into 16-bit interleaved frames, for playing it from its file
// without holding it decoded. Ogg Vorbis, FLAC and MP3; mono and stereo only.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class AudioStream {
public:
    // The decoder the file's first bytes call for, whatever its name. Nullptr with `error` set
    // (naming the file) when it is missing or not a playable mono or stereo stream.
    [[nodiscard]] static std::unique_ptr<AudioStream> Open(const std::filesystem::path& file,
                                                           std::string* error = nullptr);
    // The same over bytes in memory, which must outlive the stream; `name` stands for the file
    // in errors. Ogg Vorbis only: what downloads and packed assets carry.
    [[nodiscard]] static std::unique_ptr<AudioStream> Open(std::span<const std::uint8_t> bytes, std::string_view name,
                                                           std::string* error = nullptr);
    virtual ~AudioStream() = default;
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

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
    [[nodiscard]] virtual std::int64_t Read(std::span<std::int16_t> out) = 0;
    // Moves to `frame` (clamped to the stream), to the sample. False when the file cannot seek.
    virtual bool Seek(std::int64_t frame) = 0;

protected:
    AudioStream() = default;
    // What a failed Open gives: `error` (when asked for) set to "<file>: <why>", and no stream.
    static std::nullptr_t Refuse(const std::filesystem::path& file, std::string_view why, std::string* error);
    // The first pieces must decode, so a file damaged from the start is refused when it is
    // opened and not met in the middle of a level. Leaves the stream at its start.
    [[nodiscard]] bool ProbeStart();

    int channels_ = 0;
    int frequency_ = 0;
    std::int64_t frames_ = 0;
    std::int64_t position_ = 0;
    bool damaged_ = false;
};

}  // namespace engine
