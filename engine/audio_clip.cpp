#include "engine/audio_clip.h"

#include <stb_vorbis.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace engine {

std::shared_ptr<AudioClip> AudioClip::DecodeOggVorbis(std::span<const std::uint8_t> bytes, std::string name,
                                                      std::string* error) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        if (error != nullptr) *error = "audio clip " + name + ": no data";
        return nullptr;
    }
    int channels = 0;
    int frequency = 0;
    short* decoded = nullptr;
    const int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &frequency,
                                                &decoded);
    if (frames <= 0 || decoded == nullptr || channels <= 0 || frequency <= 0) {
        std::free(decoded);
        if (error != nullptr) *error = "audio clip " + name + ": not an Ogg Vorbis stream";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = channels;
    clip->frequency = frequency;
    clip->frames = frames;
    const std::size_t count = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels);
    clip->samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) clip->samples[i] = static_cast<float>(decoded[i]) / 32768.0F;
    std::free(decoded);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Silent(std::string name, float seconds, int frequency, int channels) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = channels;
    clip->frequency = frequency;
    clip->frames = static_cast<int>(std::lround(std::max(0.0F, seconds) * static_cast<float>(frequency)));
    clip->samples.assign(static_cast<std::size_t>(clip->frames) * static_cast<std::size_t>(channels), 0.0F);
    return clip;
}

}  // namespace engine
