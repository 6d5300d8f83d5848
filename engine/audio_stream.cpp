/*
 * Chooses a decoder for a song from its leading bytes and hands it back behind the common
 * AudioStream interface. Both Open overloads end either in a concrete stream's own Open or in
 * Refuse, which fills in the error and yields null. ProbeStart checks a stream that is already
 * open by decoding a little and rewinding.
 */
#include "engine/audio_stream.h"

#include <array>
#include <fstream>

#include "engine/audio_format.h"
#include "engine/ogg_stream.h"
#include "engine/sndfile_stream.h"

namespace engine {

namespace {

// The stored name says nothing reliable about a file; its first bytes do.
AudioContainer Sniff(const std::filesystem::path& file) {
    std::array<std::uint8_t, 4> head{};
    std::ifstream in(file, std::ios::binary);
    // A file shorter than four bytes fails this read and counts as Unknown, so Open refuses it.
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return AudioContainer::Unknown;
    return SniffAudioContainer(head);
}

}  // namespace

std::unique_ptr<AudioStream> AudioStream::Open(const std::filesystem::path& file, std::string* error) {
    std::error_code code;
    // Passing an error code keeps a filesystem failure from throwing; a folder is refused here as
    // well.
    if (!std::filesystem::is_regular_file(file, code)) return Refuse(file, "no such file", error);
    switch (Sniff(file)) {
        case AudioContainer::Ogg: return OggStream::Open(file, error);
        case AudioContainer::Flac:
        case AudioContainer::Mpeg: return SndfileStream::Open(file, error);
        case AudioContainer::Unknown: break;
    }
    return Refuse(file, "not an Ogg Vorbis, FLAC or MP3 stream", error);
}

std::unique_ptr<AudioStream> AudioStream::Open(std::span<const std::uint8_t> bytes, std::string_view name,
                                               std::string* error) {
    if (SniffAudioContainer(bytes) == AudioContainer::Ogg) return OggStream::Open(bytes, name, error);
    return Refuse(std::filesystem::path(name), "not an Ogg Vorbis stream", error);
}

std::nullptr_t AudioStream::Refuse(const std::filesystem::path& file, std::string_view why, std::string* error) {
    if (error != nullptr) *error = file.string() + ": " + std::string(why);
    return nullptr;
}

bool AudioStream::ProbeStart() {
    std::array<std::int16_t, 512> probe{};
    // Up to 512 values are decoded, which is 256 stereo frames, and Read moves the position, hence
    // the Seek.
    if (Read(probe) <= 0 || damaged_) return false;
    return Seek(0);
}

}  // namespace engine
