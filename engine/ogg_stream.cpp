#include "engine/ogg_stream.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace engine {

struct OggStream::File {
    OggVorbis_File vorbis{};
    bool open = false;
    ~File() {
        if (open) ov_clear(&vorbis);
    }
};

std::unique_ptr<OggStream> OggStream::Open(const std::filesystem::path& file, std::string* error) {
    const auto fail = [&](const std::string& why) -> std::unique_ptr<OggStream> {
        if (error != nullptr) *error = file.string() + ": " + why;
        return nullptr;
    };
    std::error_code code;
    if (!std::filesystem::is_regular_file(file, code)) return fail("no such file");
    std::FILE* handle = std::fopen(file.c_str(), "rb");
    if (handle == nullptr) return fail("cannot be read");
    std::unique_ptr<OggStream> stream(new OggStream());
    stream->file_ = std::make_unique<File>();
    // On success libvorbisfile owns the handle and closes it in ov_clear.
    if (ov_open_callbacks(handle, &stream->file_->vorbis, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
        std::fclose(handle);
        return fail("not an Ogg Vorbis stream");
    }
    stream->file_->open = true;
    OggVorbis_File& vorbis = stream->file_->vorbis;
    const vorbis_info* info = ov_info(&vorbis, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate <= 0 || info->rate > INT_MAX) {
        return fail("not a mono or stereo stream with a sample rate");
    }
    if (ov_streams(&vorbis) != 1) return fail("chained streams are not played");
    const ogg_int64_t total = ov_pcm_total(&vorbis, -1);
    if (total <= 0) return fail("stream holds no audio");
    stream->channels_ = info->channels;
    stream->frequency_ = static_cast<int>(info->rate);
    stream->frames_ = total;
    if (!stream->ProbeStart()) return fail("damaged stream");
    return stream;
}

OggStream::~OggStream() = default;

std::int64_t OggStream::Read(std::span<std::int16_t> out) {
    const std::size_t frameBytes = static_cast<std::size_t>(channels_) * sizeof(std::int16_t);
    std::size_t filled = 0;  // bytes
    const std::size_t capacity = out.size() / static_cast<std::size_t>(channels_) * frameBytes;
    char* bytes = reinterpret_cast<char*>(out.data());
    while (filled < capacity && !damaged_) {
        int section = 0;
        const int want = static_cast<int>(std::min<std::size_t>(capacity - filled, 1U << 20));
        const long got = ov_read(&file_->vorbis, bytes + filled, want, 0, 2, 1, &section);
        if (got == OV_HOLE) continue;  // a gap in the stream; decoding goes on after it
        if (got < 0) {
            damaged_ = true;
            break;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    const auto frames = static_cast<std::int64_t>(filled / frameBytes);
    position_ += frames;
    return frames;
}

bool OggStream::Seek(std::int64_t frame) {
    const std::int64_t to = std::clamp<std::int64_t>(frame, 0, frames_);
    if (ov_pcm_seek(&file_->vorbis, to) != 0) return false;
    position_ = to;
    damaged_ = false;
    return true;
}

}  // namespace engine
