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
    // From bytes in memory that outlive the stream; `name` stands for the file in errors.
    [[nodiscard]] static std::unique_ptr<OggStream> Open(std::span<const std::uint8_t> bytes, std::string_view name,
                                                         std::string* error = nullptr);
    ~OggStream() override;
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    [[nodiscard]] std::int64_t Read(std::span<std::int16_t> out) override;
    bool Seek(std::int64_t frame) override;

private:
    OggStream() = default;
    // Checks the opened stream: mono or stereo, one stream, some audio, a start that decodes.
    [[nodiscard]] static std::unique_ptr<OggStream> Start(std::unique_ptr<OggStream> stream,
                                                          const std::filesystem::path& file, std::string* error);
    struct File;
    std::unique_ptr<File> file_;
};

}  // namespace engine
