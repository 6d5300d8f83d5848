/*
 * Chooses the decoder for a song file by its first four bytes and hands over to that decoder's own
 * Open. It also holds what decoders share: the form of a refusal and a trial read of the opening
 * audio.
 */
#include "engine/audio_stream.h"

#include <array>
#include <fstream>

#include "engine/ogg_stream.h"
#include "engine/sndfile_stream.h"

namespace engine {

namespace {

enum class Container { Unknown, Ogg, Flac, Mpeg };

// The stored name says nothing reliable about a file; its first bytes do.
Container Sniff(const std::filesystem::path& file) {
    std::array<char, 4> head{};
    std::ifstream in(file, std::ios::binary);
    // A file shorter than four bytes ends here as Unknown.
    if (!in.read(head.data(), head.size())) return Container::Unknown;
    const std::string_view magic(head.data(), head.size());
    if (magic == "OggS") return Container::Ogg;
    if (magic == "fLaC") return Container::Flac;
    const auto first = static_cast<unsigned char>(head[0]);
    const auto second = static_cast<unsigned char>(head[1]);
    // An MP3 starts with an ID3 tag or straight with a frame header, whose first 11 bits are set:
    // 0xFF 0xFB passes, as 0xFB & 0xE0 is 0xE0.
    if (magic.substr(0, 3) == "ID3" || (first == 0xFF && (second & 0xE0) == 0xE0)) return Container::Mpeg;
    return Container::Unknown;
}

}  // namespace

std::unique_ptr<AudioStream> AudioStream::Open(const std::filesystem::path& file, std::string* error) {
    std::error_code code;
    // With an error code the test does not throw; a path that cannot be examined counts as
    // missing.
    if (!std::filesystem::is_regular_file(file, code)) return Refuse(file, "no such file", error);
    switch (Sniff(file)) {
        case Container::Ogg: return OggStream::Open(file, error);
        case Container::Flac:
        case Container::Mpeg: return SndfileStream::Open(file, error);
        case Container::Unknown: break;
    }
    return Refuse(file, "not an Ogg Vorbis, FLAC or MP3 stream", error);
}

std::nullptr_t AudioStream::Refuse(const std::filesystem::path& file, std::string_view why, std::string* error) {
    if (error != nullptr) *error = file.string() + ": " + std::string(why);
    return nullptr;
}

bool AudioStream::ProbeStart() {
    std::array<std::int16_t, 512> probe{};
    if (Read(probe) <= 0 || damaged_) return false;
    // Read moved the position, so go back; a file that cannot seek fails the probe too.
    return Seek(0);
}

}  // namespace engine
