#pragma once
// An Ogg Vorbis file streamed through libvorbisfile.
#include <memory>

#include "engine/audio_stream.h"

namespace engine {

class OggStream final : public AudioStream {
public:
    // Nullptr with `error` set (naming the file) when the file is missing or not a playable
    // mono or stereo Ogg Vorbis stream.
    [[nodiscard]] static std::unique_ptr<OggStream> Open(const std::filesystem::path& file,
                                                         std::string* error = nullptr);
    ~OggStream() override;
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    [[nodiscard]] std::int64_t Read(std::span<std::int16_t> out) override;
    bool Seek(std::int64_t frame) override;

private:
    OggStream() = default;
    struct File;
    std::unique_ptr<File> file_;
};

}  // namespace engine
