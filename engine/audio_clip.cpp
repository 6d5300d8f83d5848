/*
 * Builds clips in three ways: decoding a block of Ogg Vorbis bytes into float samples, checking a
 * song file and leaving its audio there, or filling in silence. For decoding, libvorbisfile is
 * given callbacks that treat a span in memory as a file with a read offset. Each way sets
 * channels, frequency and frames, so a clip's length is known whether or not it holds samples.
 */
#include "engine/audio_clip.h"

#include <vorbis/vorbisfile.h>

#include "engine/audio_stream.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine {
namespace {

// libvorbisfile reads the bytes through these, from memory.
struct MemoryStream {
    std::span<const std::uint8_t> bytes;
    std::size_t offset;
};

// Follows fread: it copies whole items only and returns their number. With 10 bytes left, a
// request for 5 items of 4 bytes gives 2 items and moves the offset by 8.
std::size_t ReadMemory(void* out, std::size_t size, std::size_t count, void* source) {
    auto* stream = static_cast<MemoryStream*>(source);
    if (size == 0) return 0;
    // The offset cannot pass the size, as SeekMemory refuses such targets, so this unsigned
    // subtraction does not wrap.
    const std::size_t items = std::min(count, (stream->bytes.size() - stream->offset) / size);
    std::memcpy(out, stream->bytes.data() + stream->offset, items * size);
    stream->offset += items * size;
    return items;
}

// Follows fseek: SEEK_SET uses the offset as it is. The end itself is a valid target, because the
// library seeks there to learn the length; a refused seek leaves the offset alone.
int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* stream = static_cast<MemoryStream*>(source);
    const auto size = static_cast<ogg_int64_t>(stream->bytes.size());
    ogg_int64_t target = offset;
    if (whence == SEEK_CUR) target += static_cast<ogg_int64_t>(stream->offset);
    if (whence == SEEK_END) target += size;
    if (target < 0 || target > size) return -1;
    stream->offset = static_cast<std::size_t>(target);
    return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<MemoryStream*>(source)->offset); }

// There is no close callback: the bytes belong to the caller, and ov_clear has nothing to free in
// the source.
const ov_callbacks kMemoryCallbacks = {ReadMemory, SeekMemory, nullptr, TellMemory};

// About 23 minutes of 48 kHz stereo.
constexpr std::size_t kMaxSamples = 128U << 20;

}  // namespace

std::shared_ptr<AudioClip> AudioClip::DecodeOggVorbis(std::span<const std::uint8_t> bytes, std::string name,
                                                      std::string* error) {
    const auto fail = [&](const char* why) -> std::shared_ptr<AudioClip> {
        if (error != nullptr) *error = "audio clip " + name + ": " + why;
        return nullptr;
    };
    if (bytes.empty()) return fail("no data");
    // The decoder keeps a pointer to this local, so it has to outlive the ov_clear call.
    MemoryStream stream{bytes, 0};
    OggVorbis_File file{};
    // A failed open cleans up `file` itself; after a successful one, each way out has to call
    // ov_clear.
    if (ov_open_callbacks(&stream, &file, nullptr, 0, kMemoryCallbacks) != 0) return fail("not an Ogg Vorbis stream");
    const vorbis_info* info = ov_info(&file, -1);
    if (info == nullptr || info->channels <= 0 || info->rate <= 0 || info->rate > INT_MAX) {
        ov_clear(&file);
        return fail("stream has no channels or no sample rate");
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = info->channels;
    clip->frequency = static_cast<int>(info->rate);
    bool damaged = false;
    // The limit is tested between reads, so the last read may overshoot it a little; the check
    // after the loop refuses the clip either way.
    while (clip->samples.size() < kMaxSamples) {
        float** planes = nullptr;
        int section = 0;
        const long frames = ov_read_float(&file, &planes, 4096, &section);
        if (frames == OV_HOLE) continue;  // a gap in the stream; decoding goes on after it
        if (frames < 0) {
            damaged = true;
            break;
        }
        if (frames == 0) break;
        // A chained stream may change its channel count; keep to the first section's layout.
        const vorbis_info* sectionInfo = ov_info(&file, section);
        if (sectionInfo == nullptr || sectionInfo->channels != clip->channels) {
            damaged = true;
            break;
        }
        for (long frame = 0; frame < frames; ++frame) {
            // The decoder gives one array per channel. Stereo is stored as left 0, right 0, left
            // 1, right 1 and so on.
            for (int channel = 0; channel < clip->channels; ++channel) clip->samples.push_back(planes[channel][frame]);
        }
    }
    ov_clear(&file);
    if (clip->samples.size() >= kMaxSamples) return fail("longer than allowed");
    // Damage after some good audio is not an error: the clip keeps what was decoded up to there.
    if (clip->samples.empty()) return fail(damaged ? "damaged stream" : "stream holds no audio");
    clip->frames = static_cast<int>(clip->samples.size() / static_cast<std::size_t>(clip->channels));
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::OpenStream(const std::filesystem::path& file, std::string name,
                                                 std::string* error) {
    // Opened only to check the file and read its format; it is closed again on return, and the
    // clip keeps just the path.
    const std::unique_ptr<AudioStream> stream = AudioStream::Open(file, error);
    if (!stream) return nullptr;
    // Streams count frames in 64 bits, a clip in int.
    if (stream->frames() > INT_MAX) {
        if (error != nullptr) *error = file.string() + ": longer than allowed";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = stream->channels();
    clip->frequency = stream->frequency();
    clip->frames = static_cast<int>(stream->frames());
    clip->streamFile = file;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Silent(std::string name, float seconds, int frequency, int channels) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = channels;
    clip->frequency = frequency;
    // Half a second at 44100 Hz gives 22050 frames, which is 44100 zeros in stereo. A negative
    // length gives an empty clip.
    clip->frames = static_cast<int>(std::lround(std::max(0.0F, seconds) * static_cast<float>(frequency)));
    clip->samples.assign(static_cast<std::size_t>(clip->frames) * static_cast<std::size_t>(channels), 0.0F);
    return clip;
}

}  // namespace engine
