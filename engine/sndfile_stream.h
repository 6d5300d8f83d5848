#pragma once
// A FLAC or MP3 file streamed through libsndfile.
#include <memory>

#include "engine/audio_stream.h"

namespace engine {

class SndfileStream final : public AudioStream {
public:
    // Nullptr with `error` set (naming the file) when the file is missing or not a playable
    // mono or stereo FLAC or MP3 stream.
    [[nodiscard]] static std::unique_ptr<SndfileStream> Open(const std::filesystem::path& file,
                                                             std::string* error = nullptr);
    ~SndfileStream() override;
    SndfileStream(const SndfileStream&) = delete;
    SndfileStream& operator=(const SndfileStream&) = delete;

    [[nodiscard]] std::int64_t Read(std::span<std::int16_t> out) override;
    bool Seek(std::int64_t frame) override;

private:
    SndfileStream() = default;
    struct File;
    std::unique_ptr<File> file_;
};

}  // namespace engine
