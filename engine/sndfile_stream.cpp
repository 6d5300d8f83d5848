/*
 * Streams an audio file through libsndfile as 16-bit frames. Open checks the file one condition at
 * a time and hands back a stream only when all of them hold. Read then moves position_ forward and
 * Seek sets it. The two also share damaged_: a decoder error stops reading until a successful seek
 * clears it.
 */
#include "engine/sndfile_stream.h"

#include <sndfile.h>

#include <algorithm>
#include <climits>

namespace engine {

// Owns the decoder handle, which stays null until sf_open succeeds, so a File dropped before that
// closes nothing.
struct SndfileStream::File {
    SNDFILE* sound = nullptr;
    ~File() {
        if (sound != nullptr) sf_close(sound);
    }
};

std::unique_ptr<SndfileStream> SndfileStream::Open(const std::filesystem::path& file, std::string* error) {
    std::error_code code;
    if (!std::filesystem::is_regular_file(file, code)) return Refuse(file, "no such file", error);
    std::unique_ptr<SndfileStream> stream(new SndfileStream());
    stream->file_ = std::make_unique<File>();
    SF_INFO info{};
    // The handle goes straight into file_, so a refusal further down closes it as the local stream
    // is destroyed.
    stream->file_->sound = sf_open(file.c_str(), SFM_READ, &info);
    if (stream->file_->sound == nullptr) return Refuse(file, "not a FLAC or MP3 stream", error);
    const int container = info.format & SF_FORMAT_TYPEMASK;
    if (container != SF_FORMAT_FLAC && container != SF_FORMAT_MPEG)
        return Refuse(file, "not a FLAC or MP3 stream", error);
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0) {
        return Refuse(file, "not a mono or stereo stream with a sample rate", error);
    }
    if (info.frames <= 0 || info.frames >= SF_COUNT_MAX) return Refuse(file, "stream holds no audio", error);
    if (info.seekable == 0) return Refuse(file, "damaged stream (cannot seek)", error);
    // MP3 decodes to floats that may pass full scale; they are clipped, not wrapped round.
    sf_command(stream->file_->sound, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    stream->channels_ = info.channels;
    stream->frequency_ = info.samplerate;
    stream->frames_ = info.frames;
    if (!stream->ProbeStart()) return Refuse(file, "damaged stream", error);
    return stream;
}

// Defined here because unique_ptr can only delete a File where its full definition is visible.
SndfileStream::~SndfileStream() = default;

std::int64_t SndfileStream::Read(std::span<std::int16_t> out) {
    if (damaged_) return 0;
    // Counted in frames, not samples: a span of 4097 samples holds 2048 stereo frames, and the odd
    // sample is left alone.
    const auto want = std::min<std::int64_t>(static_cast<std::int64_t>(out.size()) / channels_, frames_ - position_);
    if (want <= 0) return 0;
    const sf_count_t got = sf_readf_short(file_->sound, out.data(), want);
    // An MP3 without a length header may end a little before the estimate; that is its end, not
    // damage, unless the decoder says so.
    if (got < want && sf_error(file_->sound) != SF_ERR_NO_ERROR) damaged_ = true;
    if (got <= 0) return 0;
    position_ += got;
    return got;
}

bool SndfileStream::Seek(std::int64_t frame) {
    const std::int64_t to = std::clamp<std::int64_t>(frame, 0, frames_);
    if (sf_seek(file_->sound, to, SEEK_SET) != to) return false;
    position_ = to;
    damaged_ = false;
    return true;
}

}  // namespace engine
