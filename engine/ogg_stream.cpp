/*
 * Decodes Ogg Vorbis audio from a disk file or from the caller's memory into interleaved 16-bit
 * samples. Both Open overloads hand the opened stream to Start, which checks it and fills in the
 * format and length before anyone can read; failures go through Refuse. After that Read advances
 * position_ by the frames it decoded, and Seek moves it and clears the damaged_ flag that stops
 * Read.
 */
#include "engine/ogg_stream.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {
// libvorbisfile reads bytes in memory through these.
struct MemorySource {
    std::span<const std::uint8_t> bytes;
    // Stays within 0 and bytes.size(); ReadMemory relies on that, as its unsigned subtraction
    // would wrap otherwise.
    std::size_t offset = 0;
};

// Follows fread: copies whole items only and returns their number. With 10 bytes, offset 8 and 4
// items of size 1 asked for, it copies 2; at the end it returns 0.
std::size_t ReadMemory(void* out, std::size_t size, std::size_t count, void* source) {
    auto* memory = static_cast<MemorySource*>(source);
    // Avoids dividing by zero below.
    if (size == 0) return 0;
    const std::size_t items = std::min(count, (memory->bytes.size() - memory->offset) / size);
    std::memcpy(out, memory->bytes.data() + memory->offset, items * size);
    memory->offset += items * size;
    return items;
}

// Follows fseek: SEEK_SET takes the offset as it is. The end itself is a valid target, and a
// target out of range returns -1 with the position unchanged.
int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* memory = static_cast<MemorySource*>(source);
    const auto size = static_cast<ogg_int64_t>(memory->bytes.size());
    ogg_int64_t target = offset;
    if (whence == SEEK_CUR) target += static_cast<ogg_int64_t>(memory->offset);
    if (whence == SEEK_END) target += size;
    if (target < 0 || target > size) return -1;
    memory->offset = static_cast<std::size_t>(target);
    return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<MemorySource*>(source)->offset); }

// No close callback, since the bytes belong to the caller.
const ov_callbacks kMemoryCallbacks = {ReadMemory, SeekMemory, nullptr, TellMemory};
}  // namespace

struct OggStream::File {
    OggVorbis_File vorbis{};
    // Set only after a successful open, so the destructor clears only a decoder that was really
    // opened.
    bool open = false;
    MemorySource memory;  // the bytes read from, for a stream opened in memory
    ~File() {
        if (open) ov_clear(&vorbis);
    }
};

std::unique_ptr<OggStream> OggStream::Open(const std::filesystem::path& file, std::string* error) {
    std::error_code code;
    // The error_code overload reports failure as false instead of throwing; directories are
    // refused here too.
    if (!std::filesystem::is_regular_file(file, code)) return Refuse(file, "no such file", error);
    std::FILE* handle = std::fopen(file.c_str(), "rb");
    if (handle == nullptr) return Refuse(file, "cannot be read", error);
    std::unique_ptr<OggStream> stream(new OggStream());
    stream->file_ = std::make_unique<File>();
    // On success libvorbisfile owns the handle and closes it in ov_clear.
    if (ov_open_callbacks(handle, &stream->file_->vorbis, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
        // After a failed open the handle is still ours to close.
        std::fclose(handle);
        return Refuse(file, "not an Ogg Vorbis stream", error);
    }
    stream->file_->open = true;
    return Start(std::move(stream), file, error);
}

std::unique_ptr<OggStream> OggStream::Open(std::span<const std::uint8_t> bytes, std::string_view name,
                                           std::string* error) {
    const std::filesystem::path file(name);
    if (bytes.empty()) return Refuse(file, "no data", error);
    std::unique_ptr<OggStream> stream(new OggStream());
    stream->file_ = std::make_unique<File>();
    // Must be filled before the open, which already reads through it. The decoder keeps this
    // address, and File stays put on the heap when the stream's pointer moves.
    stream->file_->memory = {bytes, 0};
    if (ov_open_callbacks(&stream->file_->memory, &stream->file_->vorbis, nullptr, 0, kMemoryCallbacks) != 0) {
        return Refuse(file, "not an Ogg Vorbis stream", error);
    }
    stream->file_->open = true;
    return Start(std::move(stream), file, error);
}

std::unique_ptr<OggStream> OggStream::Start(std::unique_ptr<OggStream> stream, const std::filesystem::path& file,
                                            std::string* error) {
    OggVorbis_File& vorbis = stream->file_->vorbis;
    const vorbis_info* info = ov_info(&vorbis, -1);
    // The rate is a long; the upper bound lets the cast to int below keep its value.
    if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate <= 0 || info->rate > INT_MAX) {
        return Refuse(file, "not a mono or stereo stream with a sample rate", error);
    }
    // Chained parts may differ in rate or channels, while one format is stored for the whole
    // stream.
    if (ov_streams(&vorbis) != 1) return Refuse(file, "chained streams are not played", error);
    const ogg_int64_t total = ov_pcm_total(&vorbis, -1);
    // Also catches the negative error codes of ov_pcm_total.
    if (total <= 0) return Refuse(file, "stream holds no audio", error);
    stream->channels_ = info->channels;
    stream->frequency_ = static_cast<int>(info->rate);
    stream->frames_ = total;
    if (!stream->ProbeStart()) return Refuse(file, "damaged stream", error);
    return stream;
}

// Defined here because deleting file_ needs the complete File type.
OggStream::~OggStream() = default;

std::int64_t OggStream::Read(std::span<std::int16_t> out) {
    const std::size_t frameBytes = static_cast<std::size_t>(channels_) * sizeof(std::int16_t);
    std::size_t filled = 0;  // bytes
    // Rounds down to whole frames: 5 stereo samples hold 2 frames, 8 bytes, and the last sample is
    // left untouched.
    const std::size_t capacity = out.size() / static_cast<std::size_t>(channels_) * frameBytes;
    char* bytes = reinterpret_cast<char*>(out.data());
    // One ov_read call may return less than asked, so this loops until the buffer is full, the
    // stream ends or decoding fails.
    while (filled < capacity && !damaged_) {
        int section = 0;
        // ov_read takes an int length, so each request is capped at 1 MiB.
        const int want = static_cast<int>(std::min<std::size_t>(capacity - filled, 1U << 20));
        const long got = ov_read(&file_->vorbis, bytes + filled, want, 0, 2, 1, &section);
        if (got == OV_HOLE) continue;  // a gap in the stream; decoding goes on after it
        if (got < 0) {
            // Frames decoded before the error are still returned; later reads give 0 until a Seek
            // succeeds.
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
    // On failure position_ and damaged_ keep their values.
    if (ov_pcm_seek(&file_->vorbis, to) != 0) return false;
    position_ = to;
    damaged_ = false;
    return true;
}

}  // namespace engine
