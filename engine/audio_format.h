#pragma once
// The one list of the forms a song is played from (and stored in when imported): Ogg Vorbis,
// FLAC and MP3, each known by its first bytes, whatever the file's name says.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace engine {

enum class AudioContainer { Unknown, Ogg, Flac, Mpeg };

struct AudioFormat {
    AudioContainer container;
    std::string_view extension;  // what a stored copy is named with
    std::string_view name;
};

// Oldest first: libraries written before FLAC and MP3 were kept hold only .ogg files.
inline constexpr std::array<AudioFormat, 3> kStreamedAudioFormats{{
    {AudioContainer::Ogg, ".ogg", "Ogg Vorbis"},
    {AudioContainer::Flac, ".flac", "FLAC"},
    {AudioContainer::Mpeg, ".mp3", "MP3"},
}};

// The container the first bytes of a file open (at least 4 are needed).
[[nodiscard]] AudioContainer SniffAudioContainer(std::span<const std::uint8_t> head);
[[nodiscard]] const AudioFormat* FindAudioFormat(AudioContainer container);

}  // namespace engine
