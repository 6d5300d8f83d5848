/*
 * Turns an audio file, or its bytes in memory, into a mono signal for analysis plus facts about
 * the source: format, length, loudness, peak and damage. Both entry points check the leading
 * bytes, open the data through libsndfile and run the same Decode loop, which reads it once in
 * chunks. That single pass feeds the optional FLAC copy, the loudness meter and the mono mix
 * together. Input that cannot be used throws ImportError; a song that merely breaks off is
 * returned with its damage described.
 */
#include "import/audio_decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <system_error>

#include "engine/audio_format.h"
#include "import/import_error.h"
#include "import/loudness.h"

namespace starhop {

namespace {

// About 93 ms of sound at 44100 Hz. Decode looks for a stop request once per chunk, so this also
// sets how soon a cancel is noticed.
constexpr sf_count_t kChunkFrames = 4096;
// libsndfile's 0..1 scale onto FLAC's levels: the fastest, since the file is only kept, not sent.
constexpr double kFlacCompression = 0.0;
constexpr double kTargetLufs = -14;
constexpr double kPeakCeilingDb = -1;
// A gain past these would only lift noise or crush a song mastered very hot.
constexpr double kLeastGainDb = -20;
constexpr double kMostGainDb = 12;
// A file whose header promises this much more than it holds is reported as cut short.
constexpr double kShortfallSeconds = 0.5;
// An Ogg page is at most 65307 bytes, so 65536 bytes from the end are enough to hold the whole
// last page.
constexpr std::size_t kTailBytes = 1 << 16;

std::string MinutesSeconds(double seconds) {
    const long whole = std::lround(std::max(0.0, seconds));
    char text[32];
    std::snprintf(text, sizeof(text), "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

// The first bytes of the formats libsndfile reads. A file that starts with none of them is no
// audio, whatever its name says; without this check libsndfile hands it to its MP3 decoder as
// a last guess, which prints its complaints on stderr.
bool HasAudioHeader(const std::uint8_t* bytes, std::size_t size) {
    const auto starts = [&](std::size_t at, std::string_view magic) {
        return size >= at + magic.size() && std::memcmp(bytes + at, magic.data(), magic.size()) == 0;
    };
    for (const std::string_view magic : {"OggS", "fLaC", "RIFF", "RIFX", "RF64", "FORM", "ID3", ".snd", "dns.", "caff",
                                         "riff", "wvpk", "Creative Voice", "2BIT", "NIST", "IMPM"}) {
        if (starts(0, magic)) return true;
    }
    // An MPEG audio frame: eleven set sync bits, then a layer other than "reserved".
    for (std::size_t i = 0; i + 1 < size && i < 4096; ++i) {
        if (bytes[i] == 0xFF && (bytes[i + 1] & 0xE0) == 0xE0 && (bytes[i + 1] & 0x06) != 0) return true;
    }
    return false;
}

// Whether an Ogg file's last page carries the end-of-stream mark: a cut file ends without it.
bool OggEndsWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // A file that cannot be opened here counts as whole, so no damage is claimed without evidence.
    if (!in) return true;
    const auto size = static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg()));
    const std::size_t take = std::min(size, kTailBytes);
    std::string tail(take, '\0');
    in.seekg(static_cast<std::streamoff>(size - take));
    in.read(tail.data(), static_cast<std::streamsize>(take));
    const std::size_t page = tail.rfind("OggS");
    // The flags are byte 5 of the page header, so the header must reach at least that far; a file
    // cut inside those first six bytes is not whole.
    if (page == std::string::npos || page + 6 > tail.size()) return false;
    return (static_cast<unsigned char>(tail[page + 5]) & 0x04) != 0;
}

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

// libsndfile reads memory through callbacks.
struct MemoryFile {
    // A view, not a copy: the bytes must outlive the SNDFILE that reads them.
    std::span<const std::uint8_t> bytes;
    sf_count_t position = 0;
};

sf_count_t MemoryLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }

// Positions 0 to size are allowed, size itself being the end. Anything outside returns -1 and
// leaves the position alone: with 100 bytes and position 40, a SEEK_CUR of -50 aims at -10 and is
// refused. An offset from the start needs no adjustment.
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
    // Reads near the end are shortened: at position 90 of 100 a request for 4096 gives 10, and the
    // next gives 0. MemorySeek keeps position within size, so the upper bound cannot be negative.
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, size - file->position);
    if (n > 0) std::memcpy(out, file->bytes.data() + file->position, static_cast<std::size_t>(n));
    file->position += n;
    return n;
}

// Memory is only opened for reading; this fills the write slot of SF_VIRTUAL_IO and reports
// nothing written.
sf_count_t MemoryWrite(const void* /*data*/, sf_count_t /*count*/, void* /*user*/) { return 0; }
sf_count_t MemoryTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

// Asks libsndfile for the container's name and the encoding's name and joins them with a comma.
// These queries need no open file, hence the nullptr. A half it does not know is left out, so the
// result may be empty.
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
    engine::AudioContainer streamed = engine::AudioContainer::Unknown;
    // Ogg is only a wrapper, so the encoding must be Vorbis as well; an Ogg file holding another
    // codec stays Unknown.
    if (container == SF_FORMAT_OGG && encoding == SF_FORMAT_VORBIS) streamed = engine::AudioContainer::Ogg;
    if (container == SF_FORMAT_MPEG) streamed = engine::AudioContainer::Mpeg;
    if (container == SF_FORMAT_FLAC) streamed = engine::AudioContainer::Flac;
    const engine::AudioFormat* kept = engine::FindAudioFormat(streamed);
    // With keepCompressed false even Ogg, MPEG and FLAC sources are marked for conversion. Decode
    // relies on this flag to decide whether a FLAC is written.
    audio.keptAsIs = keepCompressed && kept != nullptr;
    audio.storedExtension = std::string(
        audio.keptAsIs ? kept->extension : engine::FindAudioFormat(engine::AudioContainer::Flac)->extension);
}

// FLAC holds 8, 16 or 24 bits; deeper or floating-point sources keep 24.
int FlacEncoding(int format) {
    // The telephone and ADPCM encodings decode to no more than 16 bits, so 24 would only add size.
    // Lossy sources such as Vorbis reach the default and get 24.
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

// Writes the lossless copy while decoding goes on. Call Close after the last Write: the handle's
// own deleter drops the result of sf_close, so an error in the final flush would go unnoticed. If
// decoding throws first, the destructor closes the file but leaves what was written on disk.
class FlacWriter {
public:
    FlacWriter(const std::filesystem::path& path, const SF_INFO& source, std::string_view name) : path_(path) {
        SF_INFO info{};
        info.channels = source.channels;
        info.samplerate = source.samplerate;
        info.format = SF_FORMAT_FLAC | FlacEncoding(source.format);
        file_.reset(sf_open(path.c_str(), SFM_WRITE, &info));
        if (!file_) {
            // With no handle to ask, sf_strerror(nullptr) gives the reason for the failed open.
            throw ImportError(std::string(name) + ": cannot write " + path.string() + " (" + sf_strerror(nullptr) +
                              ")");
        }
        double level = kFlacCompression;
        // libsndfile takes the compression level only before the first audio data is written.
        sf_command(file_.get(), SFC_SET_COMPRESSION_LEVEL, &level, sizeof(level));
    }
    void Write(const float* frames, sf_count_t count, std::string_view name) {
        if (sf_writef_float(file_.get(), frames, count) != count) {
            throw ImportError(std::string(name) + ": cannot write " + path_.string() + " (" + sf_strerror(file_.get()) +
                              ")");
        }
    }
    void Close(std::string_view name) {
        // Released first, so the handle's deleter cannot close the same file a second time.
        if (sf_close(file_.release()) != 0) throw ImportError(std::string(name) + ": cannot write " + path_.string());
    }

private:
    std::filesystem::path path_;
    SndfileHandle file_;
};

DecodedAudio Decode(SNDFILE* file, const SF_INFO& info, std::string_view name, const std::filesystem::path& flacOutput,
                    const ImportProgress& progress, bool keepCompressed, const std::stop_token& stop) {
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
    // The whole number of source frames averaged into one analysis sample, rounded to nearest: a
    // source at twice kAnalysisFrequency gives 2, one at 1.4 times gives 1. A very low rate would
    // round to 0, so the floor is 1 and the signal is never upsampled.
    const int factor = std::max(1, (info.samplerate + kAnalysisFrequency / 2) / kAnalysisFrequency);
    audio.frequency = info.samplerate / factor;
    // The frame count comes from the header and may be unknown; it only sizes the reservation, and
    // the loop reads to the real end.
    if (info.frames > 0 && info.frames < SF_COUNT_MAX) {
        audio.mono.reserve(static_cast<std::size_t>(info.frames / factor + 1));
    }
    std::unique_ptr<FlacWriter> writer;
    if (!flacOutput.empty() && !audio.keptAsIs) writer = std::make_unique<FlacWriter>(flacOutput, info, name);

    const auto channels = static_cast<std::size_t>(info.channels);
    std::vector<float> chunk(static_cast<std::size_t>(kChunkFrames) * channels);
    // Averages over channels and frames at once: stereo with factor 2 adds four samples and
    // multiplies by 0.25, so 0.5, 0.1, 0.3 and 0.1 give 0.25.
    const float scale = 1.0F / static_cast<float>(static_cast<std::size_t>(factor) * channels);
    // Kept outside the loop because a group may straddle two chunks: with factor 3, 4096 frames
    // leave one over for the next chunk. An incomplete group at the end of the song is dropped.
    float sum = 0;
    int summed = 0;
    std::int64_t frames = 0;
    float reported = 0;
    LoudnessMeter loudness(info.channels, info.samplerate);
    for (;;) {
        if (stop.stop_requested()) throw ImportCancelled(std::string(name) + ": the import was cancelled");
        const sf_count_t got = sf_readf_float(file, chunk.data(), kChunkFrames);
        // Both the end of the file and a read error stop the loop; sf_error tells them apart
        // below.
        if (got <= 0) break;
        if (writer) writer->Write(chunk.data(), got, name);
        loudness.Add(chunk.data(), static_cast<std::size_t>(got));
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
            // Reports in steps of at least one percent, not for every chunk. The fraction is
            // capped at 1 in case the file holds more frames than its header says.
            if (fraction - reported >= 0.01F) {
                progress(fraction);
                reported = fraction;
            }
        }
    }
    audio.sourceFrames = frames;
    const double whole = audio.seconds();
    const bool lengthKnown = info.frames > 0 && info.frames < SF_COUNT_MAX;
    // At 44100 Hz up to 22050 missing frames pass without remark.
    const bool shortOfHeader =
        lengthKnown && static_cast<double>(info.frames - frames) > kShortfallSeconds * info.samplerate;
    // An error is fatal only when nothing was decoded. After some good frames the song is kept up
    // to that point and the error becomes a damage note.
    if (sf_error(file) != SF_ERR_NO_ERROR && frames == 0) {
        throw ImportError(std::string(name) + ": the audio data is damaged (" + sf_strerror(file) + ")");
    }
    // Tested before the library error, so when both apply the note gives the actual and promised
    // lengths.
    if (shortOfHeader) {
        audio.damage = "the file ends after " + MinutesSeconds(whole) + " of " +
                       MinutesSeconds(static_cast<double>(info.frames) / info.samplerate);
    } else if (sf_error(file) != SF_ERR_NO_ERROR) {
        audio.damage = "the audio data is damaged after " + MinutesSeconds(whole) + " (" + sf_strerror(file) + ")";
    }
    // mono can be empty although frames were read, when there were fewer of them than factor.
    if (frames == 0 || audio.mono.empty()) throw ImportError(std::string(name) + ": the file holds no audio samples");
    audio.loudnessLufs = loudness.IntegratedLufs();
    audio.truePeakDb = loudness.TruePeakDb();
    if (writer) writer->Close(name);
    // The steps may end short of 1, and a source of unknown length reports none, so completion is
    // sent explicitly.
    if (progress) progress(1.0F);
    return audio;
}

}  // namespace

// The gain that brings the song to the target loudness, held back so its true peak stays under the
// ceiling. At -20 LUFS with a peak of -3 dB, loudness asks for +6 but the peak allows +2, so the
// result is 2. The limits are applied next, then rounding to hundredths. A loudness that is not
// finite, as for silence, gives no gain.
float LoudnessGainDb(const DecodedAudio& audio) {
    if (!std::isfinite(audio.loudnessLufs)) return 0;
    double gain = kTargetLufs - audio.loudnessLufs;
    if (std::isfinite(audio.truePeakDb)) gain = std::min(gain, kPeakCeilingDb - audio.truePeakDb);
    return static_cast<float>(std::round(std::clamp(gain, kLeastGainDb, kMostGainDb) * 100) / 100);
}

// Called before anything opens the path, because opening a pipe with no writer can block. Links
// are followed, so a link to a regular file passes.
void RequireRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) throw ImportError(path.string() + ": no such file");
    if (std::filesystem::is_directory(status)) throw ImportError(path.string() + ": is a folder, not an audio file");
    if (!std::filesystem::is_regular_file(status)) {
        throw ImportError(path.string() + ": is a device, pipe or socket, not an audio file");
    }
}

DecodedAudio DecodeAudioFile(const std::filesystem::path& path, const std::filesystem::path& flacOutput,
                             const ImportProgress& progress, bool keepCompressed, const std::stop_token& stop) {
    RequireRegularFile(path);
    std::array<std::uint8_t, 4096> head{};
    std::size_t headSize = 0;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw ImportError(path.string() + ": cannot be read");
        in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
        // A file shorter than the buffer fills only part of it; HasAudioHeader gets the real count
        // and ignores the zeros behind it.
        headSize = static_cast<std::size_t>(in.gcount());
    }
    if (!HasAudioHeader(head.data(), headSize)) {
        throw ImportError(path.string() +
                          ": not an audio file this game can read (it starts with no Ogg, FLAC, WAV, AIFF or MP3 "
                          "header); Ogg Vorbis, MP3, FLAC and WAV are");
    }
    SF_INFO info{};
    SndfileHandle file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) {
        throw ImportError(path.string() + ": not an audio file this game can read (" + sf_strerror(nullptr) +
                          "); Ogg Vorbis, MP3, FLAC and WAV are");
    }
    DecodedAudio audio = Decode(file.get(), info, path.string(), flacOutput, progress, keepCompressed, stop);
    // The end mark is checked only when Decode found no damage, so an earlier and more exact note
    // is not overwritten.
    if (audio.damage.empty() && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG && !OggEndsWhole(path)) {
        audio.damage =
            "the file ends after " + MinutesSeconds(audio.seconds()) + " without its end mark: it is cut short";
    }
    return audio;
}

DecodedAudio DecodeAudioBytes(std::span<const std::uint8_t> bytes, std::string_view name) {
    // Declared before the SNDFILE handle and therefore destroyed after it, since libsndfile keeps
    // a pointer to it until the close.
    MemoryFile memory{bytes, 0};
    SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
    if (!HasAudioHeader(bytes.data(), bytes.size())) {
        throw ImportError(std::string(name) + ": not an audio file this game can read (no audio header)");
    }
    SF_INFO info{};
    SndfileHandle file(sf_open_virtual(&io, SFM_READ, &info, &memory));
    if (!file) {
        throw ImportError(std::string(name) + ": not an audio file this game can read (" + sf_strerror(nullptr) + ")");
    }
    // With no output path no FLAC is written, and the default stop token can never ask for a stop,
    // so this call always runs to its end or to an error.
    return Decode(file.get(), info, name, {}, {}, true, {});
}

}  // namespace starhop
