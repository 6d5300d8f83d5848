/*
 * Tells an audio container by its first bytes and finds its entry in the format table, with
 * Unknown leading to null.
 */
#include "engine/audio_format.h"

#include <cstring>

namespace engine {

AudioContainer SniffAudioContainer(std::span<const std::uint8_t> head) {
    if (head.size() < 4) return AudioContainer::Unknown;
    const auto is = [&](const char* magic, std::size_t size) { return std::memcmp(head.data(), magic, size) == 0; };
    if (is("OggS", 4)) return AudioContainer::Ogg;
    if (is("fLaC", 4)) return AudioContainer::Flac;
    // MPEG audio opens with an ID3 tag or directly with a frame, whose sync is eleven set bits:
    // 0xFF 0xFB passes, as 0xFB & 0xE0 is 0xE0.
    if (is("ID3", 3) || (head[0] == 0xFF && (head[1] & 0xE0) == 0xE0)) return AudioContainer::Mpeg;
    return AudioContainer::Unknown;
}

const AudioFormat* FindAudioFormat(AudioContainer container) {
    for (const AudioFormat& format : kStreamedAudioFormats) {
        if (format.container == container) return &format;
    }
    return nullptr;
}

}  // namespace engine
