#pragma once
// Audio files of songs whose beats are known, written with libsndfile in any of its formats.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <string>
#include <vector>

#include "import/song_synth.h"

namespace starhop::testing {

// Writes `song` as a stereo file of the given libsndfile format at 44.1 kHz (the song's own
// rate is doubled by repeating samples). False when libsndfile cannot write that format.
inline bool WriteSong(const std::filesystem::path& path, const KnownSong& song, int format) {
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = song.frequency * 2;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    std::vector<float> frames;
    frames.reserve(song.mono.size() * 4);
    for (const float sample : song.mono) frames.insert(frames.end(), {sample, sample, sample, sample});
    const auto count = static_cast<sf_count_t>(frames.size() / 2);
    const bool written = sf_writef_float(file, frames.data(), count) == count;
    return sf_close(file) == 0 && written;
}

// A source file's format and the form the library keeps it in: its extension, and whether the
// bytes are kept as they are (compressed formats the game streams) or converted to FLAC.
struct FormatCase {
    const char* file;
    int format;
    const char* storedExtension;
    bool keptAsIs;
};
// Test names by the source's extension ("wav", "mp3", ...).
inline std::string FormatCaseName(const ::testing::TestParamInfo<FormatCase>& info) {
    return std::filesystem::path(info.param.file).extension().string().substr(1);
}

inline KnownSong ShortSong(float bpm = 120, float seconds = 20) {
    SynthOptions options;
    options.bpm = bpm;
    options.seconds = seconds;
    return SynthesizeSong(options);
}

}  // namespace starhop::testing
