// Downloaded bytes decoded as a picture and as Ogg Vorbis: either decode or report an error.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/audio_clip.h"
#include "engine/texture2d.h"

// Hands the same bytes to both decoders in turn, whatever the first one made of them, and checks
// that a decoded result's buffer matches its stated dimensions.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::string error;
    if (const auto texture = engine::Texture2D::Decode(bytes, &error)) {
        // Four bytes per pixel: a 3 by 2 picture must hold exactly 24.
        if (texture->pixels.size() !=
            static_cast<std::size_t>(texture->width) * static_cast<std::size_t>(texture->height) * 4) {
            __builtin_trap();
        }
        (void)texture->EncodeToPNG();
    }
    if (const auto clip = engine::AudioClip::DecodeOggVorbis(bytes, "fuzz", &error)) {
        // Samples count every channel: 100 stereo frames need 200.
        if (clip->samples.size() != static_cast<std::size_t>(clip->frames) * static_cast<std::size_t>(clip->channels)) {
            __builtin_trap();
        }
    }
    return 0;
}
