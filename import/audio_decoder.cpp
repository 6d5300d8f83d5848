/*
 * Decodes audio through libsndfile into a mono analysis signal, and in the same pass can copy the
 * full samples to a FLAC file. The two public functions open a handle, one from a path and one
 * through memory callbacks, and both hand it to Decode. Decode checks the channels, picks the
 * stored form and a whole-number rate divisor, then reads chunk by chunk, writing, averaging and
 * reporting progress. Failures found here are thrown as ImportError, and the handles close
 * themselves on the way out.
 */
#include "import/audio_decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <system_error>

#include "import/import_error.h"

namespace starhop {

namespace {

constexpr sf_count_t kChunkFrames = 4096;
// libsndfile's 0..1 scale onto FLAC's levels: the fastest, since the file is only kept, not sent.
constexpr double kFlacCompression = 0.0;

struct SndfileCloser {
    // unique_ptr skips the deleter for a null handle, so a failed open closes nothing.
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

// libsndfile reads memory through callbacks.
struct MemoryFile {
    std::span<const std::uint8_t> bytes;
    sf_count_t position = 0;
};

sf_count_t MemoryLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }

// The offset counts from the start unless `whence` names the current position or the end. A target
// outside 0..size returns -1 and leaves the position alone, so MemoryRead can rely on it never
// passing the size. With 100 bytes, -10 from the end lands on 90.
sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(file->bytes.size());
    sf_count_t target = offset;
    if (whence == SEEK_CUR) target = file->position + offset;
    if (whence == SEEK_END) target = size + offset;
    if (target < 0 || target > size) return -1;
    file->position = target;
    return target;
}

sf_count_t MemoryRead(void* out, sf_count_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(file->bytes.size());
    // A read near the end is cut short: at position 90 of 100, a request for 64 bytes gives 10,
    // and the next one gives 0.
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, size - file->position);
    if (n > 0) std::memcpy(out, file->bytes.data() + file->position, static_cast<std::size_t>(n));
    file->position += n;
    return n;
}

sf_count_t MemoryWrite(const void* /*data*/, sf_count_t /*count*/, void* /*user*/) { return 0; }
sf_count_t MemoryTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

// Asks the library for the container's and the encoding's names separately and joins them with a
// comma. A part it cannot name is left out, so the result may be empty.
std::string FormatName(int format) {
    SF_FORMAT_INFO major{};
    major.format = format & SF_FORMAT_TYPEMASK;
    SF_FORMAT_INFO minor{};
    minor.format = format & SF_FORMAT_SUBMASK;
    std::string name;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &major, sizeof(major)) == 0 && major.name != nullptr)
        name = major.name;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &minor, sizeof(minor)) == 0 && minor.name != nullptr) {
        name += name.empty() ? "" : ", ";
        name += minor.name;
    }
    return name;
}

// What a song is stored as: the compressed forms the game streams stay as they are (no second
// lossy pass, no encoding time); anything else becomes lossless FLAC.
void ChooseStoredForm(int format, bool keepCompressed, DecodedAudio& audio) {
    const int container = format & SF_FORMAT_TYPEMASK;
    const int encoding = format & SF_FORMAT_SUBMASK;
    // Starts from the caller's wish; a form not listed below turns it off. Whenever it ends false,
    // the last line overrides the extension, so an MP3 with keepCompressed false is stored as
    // .flac.
    audio.keptAsIs = keepCompressed;
    if (container == SF_FORMAT_OGG && encoding == SF_FORMAT_VORBIS) {
        audio.storedExtension = ".ogg";
    } else if (container == SF_FORMAT_MPEG) {
        audio.storedExtension = ".mp3";
    } else if (container == SF_FORMAT_FLAC) {
        audio.storedExtension = ".flac";
    } else {
        audio.keptAsIs = false;
    }
    if (!audio.keptAsIs) audio.storedExtension = ".flac";
}

// FLAC holds 8, 16 or 24 bits; deeper or floating-point sources keep 24.
int FlacEncoding(int format) {
    // The companded and ADPCM encodings decode to no more than 16 bits. Vorbis and MP3 sources,
    // when converted, fall to the default of 24.
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8: return SF_FORMAT_PCM_S8;
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_ULAW:
        case SF_FORMAT_ALAW:
        case SF_FORMAT_IMA_ADPCM:
        case SF_FORMAT_MS_ADPCM:
        case SF_FORMAT_GSM610: return SF_FORMAT_PCM_16;
        default: return SF_FORMAT_PCM_24;
    }
}

// Writes frames to a FLAC file with the source's channels and rate. Close comes once, after the
// last Write, because it gives up the handle. When an exception skips Close, the handle's deleter
// still closes the file but reports no error.
class FlacWriter {
public:
    FlacWriter(const std::filesystem::path& path, const SF_INFO& source, std::string_view name) : path_(path) {
        SF_INFO info{};
        info.channels = source.channels;
        info.samplerate = source.samplerate;
        info.format = SF_FORMAT_FLAC | FlacEncoding(source.format);
        file_.reset(sf_open(path.c_str(), SFM_WRITE, &info));
        if (!file_) {
            throw ImportError(std::string(name) + ": cannot write " + path.string() + " (" + sf_strerror(nullptr) +
                              ")");
        }
        double level = kFlacCompression;
        // Set before the first Write, because libsndfile does not change the level once samples
        // have been written.
        sf_command(file_.get(), SFC_SET_COMPRESSION_LEVEL, &level, sizeof(level));
    }
    void Write(const float* frames, sf_count_t count, std::string_view name) {
        if (sf_writef_float(file_.get(), frames, count) != count) {
            throw ImportError(std::string(name) + ": cannot write " + path_.string() + " (" + sf_strerror(file_.get()) +
                              ")");
        }
    }
    void Close(std::string_view name) {
        // Closing flushes what the encoder still holds, so a write error may show only here. The
        // handle is released first, or the deleter would close it a second time.
        if (sf_close(file_.release()) != 0) throw ImportError(std::string(name) + ": cannot write " + path_.string());
    }

private:
    std::filesystem::path path_;
    SndfileHandle file_;
};

DecodedAudio Decode(SNDFILE* file, const SF_INFO& info, std::string_view name, const std::filesystem::path& flacOutput,
                    const ImportProgress& progress, bool keepCompressed) {
    if (info.channels <= 0 || info.samplerate <= 0)
        throw ImportError(std::string(name) + ": no audio channels in the file");
    if (info.channels > 2) {
        throw ImportError(std::string(name) + ": has " + std::to_string(info.channels) +
                          " channels; songs play in mono or stereo");
    }
    DecodedAudio audio;
    audio.channels = info.channels;
    audio.sourceFrequency = info.samplerate;
    audio.format = FormatName(info.format);
    ChooseStoredForm(info.format, keepCompressed, audio);
    // Rounds to the nearest whole divisor, at least 1: 44100 Hz gives 2 and an analysis rate of
    // 22050, 48000 gives 2 and 24000, while 8000 gives 0, raised to 1, and stays 8000.
    const int factor = std::max(1, (info.samplerate + kAnalysisFrequency / 2) / kAnalysisFrequency);
    audio.frequency = info.samplerate / factor;
    // The header's frame count only sizes the buffer and the progress; the loop counts the frames
    // really read.
    if (info.frames > 0 && info.frames < SF_COUNT_MAX) {
        audio.mono.reserve(static_cast<std::size_t>(info.frames / factor + 1));
    }
    std::unique_ptr<FlacWriter> writer;
    if (!flacOutput.empty() && !audio.keptAsIs) writer = std::make_unique<FlacWriter>(flacOutput, info, name);

    const auto channels = static_cast<std::size_t>(info.channels);
    std::vector<float> chunk(static_cast<std::size_t>(kChunkFrames) * channels);
    // One factor takes the mean over channels and frames together: stereo at 44100 Hz sums 2 * 2
    // samples, so the scale is 0.25.
    const float scale = 1.0F / static_cast<float>(static_cast<std::size_t>(factor) * channels);
    float sum = 0;
    // The sum and its count carry over from chunk to chunk: with a divisor of 3, a chunk of 4096
    // frames leaves one over, which the next chunk completes.
    int summed = 0;
    std::int64_t frames = 0;
    float reported = 0;
    for (;;) {
        const sf_count_t got = sf_readf_float(file, chunk.data(), kChunkFrames);
        // Both the end of the file and a read error stop the loop; sf_error below tells them
        // apart.
        if (got <= 0) break;
        // The writer gets the interleaved samples before they are mixed down, so the stored song
        // keeps its channels and rate.
        if (writer) writer->Write(chunk.data(), got, name);
        const auto count = static_cast<std::size_t>(got);
        for (std::size_t f = 0; f < count; ++f) {
            for (std::size_t c = 0; c < channels; ++c) sum += chunk[f * channels + c];
            if (++summed == factor) {
                audio.mono.push_back(sum * scale);
                sum = 0;
                summed = 0;
            }
        }
        frames += got;
        if (progress && info.frames > 0) {
            const float fraction = std::min(1.0F, static_cast<float>(frames) / static_cast<float>(info.frames));
            // Reports only once at least one percent has been added, which keeps the callback from
            // running for every chunk of a long song.
            if (fraction - reported >= 0.01F) {
                progress(fraction);
                reported = fraction;
            }
        }
    }
    if (sf_error(file) != SF_ERR_NO_ERROR) {
        throw ImportError(std::string(name) + ": the audio data is damaged (" + sf_strerror(file) + ")");
    }
    audio.sourceFrames = frames;
    // Frames may have been read and mono still be empty, since an incomplete last group is
    // dropped: a single frame with a divisor of 2 yields no sample.
    if (frames == 0 || audio.mono.empty()) throw ImportError(std::string(name) + ": the file holds no audio samples");
    // Closed before the final report, so a failed close throws instead of showing a finished
    // import.
    if (writer) writer->Close(name);
    if (progress) progress(1.0F);
    return audio;
}

}  // namespace

DecodedAudio DecodeAudioFile(const std::filesystem::path& path, const std::filesystem::path& flacOutput,
                             const ImportProgress& progress, bool keepCompressed) {
    // With an error code passed in, a failed lookup does not throw a filesystem exception, and the
    // caller gets an ImportError that names the path.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) throw ImportError(path.string() + ": no such file");
    if (std::filesystem::is_directory(status)) throw ImportError(path.string() + ": is a folder, not an audio file");
    SF_INFO info{};
    SndfileHandle file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) {
        throw ImportError(path.string() + ": not an audio file this game can read (" + sf_strerror(nullptr) +
                          "); Ogg Vorbis, MP3, FLAC and WAV are");
    }
    return Decode(file.get(), info, path.string(), flacOutput, progress, keepCompressed);
}

DecodedAudio DecodeAudioBytes(std::span<const std::uint8_t> bytes, std::string_view name) {
    MemoryFile memory{bytes, 0};
    SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
    SF_INFO info{};
    // The library keeps the pointer to `memory` and reads through it during Decode. `memory` is
    // declared before `file`, so it is still alive when the handle closes.
    SndfileHandle file(sf_open_virtual(&io, SFM_READ, &info, &memory));
    if (!file) {
        throw ImportError(std::string(name) + ": not an audio file this game can read (" + sf_strerror(nullptr) + ")");
    }
    // The empty output path means no FLAC writer is made, so nothing is written to disk.
    return Decode(file.get(), info, name, {}, {}, true);
}

}  // namespace starhop
