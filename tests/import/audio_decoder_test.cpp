/*
 * Checks the audio decoder on files written on the spot, most of them from synthesized songs. Each
 * format case is written to a temporary folder, decoded to mono samples for analysis, and checked
 * for the form in which the song is stored: the source as it stands, or a FLAC copy that has to
 * open as a stream. The error cases check the text of the messages, so their wording is part of
 * what is tested. The last test decodes the same bytes from disk and from memory and expects equal
 * samples.
 */
#include "import/audio_decoder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio_stream.h"
#include "engine/files.h"
#include "import/import_error.h"
#include "tests/import/import_fixture.h"
#include "tests/support/temp_folder.h"

namespace starhop {
namespace {

using testing::FormatCase;
using testing::FormatCaseName;
using testing::ShortSong;
using testing::WriteSong;

class AudioDecoderTest : public ::testing::TestWithParam<FormatCase> {
protected:
    engine::testing::TempFolder folder_;
};

TEST_P(AudioDecoderTest, ReadsTheFormatAtTheAnalysisRateAndKeepsOrConvertsItToAFormTheGamePlays) {
    const FormatCase& format = GetParam();
    const KnownSong song = ShortSong(120, 8);
    const std::filesystem::path file = folder_ / format.file;
    // WriteSong returns only a bool, so the reason for a failed open is taken from libsndfile's
    // global error, which a null handle selects.
    ASSERT_TRUE(WriteSong(file, song, format.format)) << sf_strerror(nullptr);
    const std::filesystem::path flac = folder_ / "out.part";
    // Holds the last reported progress: fractions may repeat but not fall, and the last one has to
    // be exactly 1.
    float lastFraction = 0;
    const DecodedAudio audio = DecodeAudioFile(file, flac, [&](float fraction) {
        EXPECT_GE(fraction, lastFraction);
        lastFraction = fraction;
    });
    EXPECT_EQ(audio.sourceFrequency, 44100);
    // WriteSong doubles the song's own rate, so the 44100 Hz source is analysed at half its rate.
    EXPECT_EQ(audio.frequency, 22050);
    EXPECT_EQ(audio.channels, 2);
    EXPECT_EQ(audio.storedExtension, format.storedExtension);
    EXPECT_EQ(audio.keptAsIs, format.keptAsIs);
    EXPECT_NEAR(audio.seconds(), 8.0, 0.06);  // MP3 frames round the length up a little
    // The mono samples run at the analysis rate: 8 seconds at 22050 Hz are about 176400 samples.
    EXPECT_NEAR(static_cast<double>(audio.mono.size()) / audio.frequency, audio.seconds(), 0.01);
    EXPECT_FLOAT_EQ(lastFraction, 1.0F);
    // The signal survives: its loudest sample is the song's.
    float peak = 0;
    for (const float sample : audio.mono) peak = std::max(peak, std::abs(sample));
    EXPECT_NEAR(peak, 0.8F, 0.2F);

    if (format.keptAsIs) {
        EXPECT_FALSE(engine::FileExists(flac)) << "a compressed source is kept as it is, not encoded again";
        return;
    }
    std::string error;
    const auto stream = engine::AudioStream::Open(flac, &error);
    ASSERT_NE(stream, nullptr) << error;
    EXPECT_EQ(stream->channels(), 2);
    EXPECT_EQ(stream->frequency(), 44100);
    // Counted at the source rate, not the analysis rate, so the stored copy keeps the full 44100
    // frames a second.
    EXPECT_EQ(stream->frames(), audio.sourceFrames) << "lossless: every frame is kept";
}

// The uncompressed sources, WAV and AIFF, become FLAC; FLAC, Ogg Vorbis and MP3 keep their bytes
// and their extension.
INSTANTIATE_TEST_SUITE_P(Formats, AudioDecoderTest,
                         ::testing::Values(FormatCase{"song.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, ".flac", false},
                                           FormatCase{"song.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, ".flac", false},
                                           FormatCase{"song.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, ".flac", true},
                                           FormatCase{"song.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, ".ogg", true},
                                           FormatCase{"song.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, ".mp3",
                                                      true}),
                         FormatCaseName);

class AudioDecoderErrorTest : public ::testing::Test {
protected:
    // Turns the outcome into text, so a decode that wrongly succeeds shows up as "no error" in the
    // comparison. An exception of another type is not caught and fails the test.
    static std::string ErrorOf(const std::filesystem::path& path) {
        try {
            (void)DecodeAudioFile(path);
        } catch (const ImportError& error) {
            return error.what();
        }
        return "no error";
    }
    engine::testing::TempFolder folder_;
};

TEST_F(AudioDecoderErrorTest, NamesTheFileAndTheCause) {
    EXPECT_EQ(ErrorOf(folder_ / "missing.mp3"), (folder_ / "missing.mp3").string() + ": no such file");
    EXPECT_EQ(ErrorOf(folder_.path()), folder_.path().string() + ": is a folder, not an audio file");

    const std::filesystem::path text = folder_ / "notes.mp3";
    std::ofstream(text) << "these are no samples, whatever the name says\n";
    // rfind with position 0 tests for a prefix, which leaves the detail after the opening bracket
    // free to vary.
    EXPECT_EQ(ErrorOf(text).rfind(text.string() + ": not an audio file this game can read (", 0), 0U) << ErrorOf(text);

    // Clearing the samples after synthesis gives a valid WAV header with no frames behind it,
    // unlike the text file above, which has no header.
    KnownSong empty = ShortSong(120, 1);
    empty.mono.clear();
    const std::filesystem::path silent = folder_ / "empty.wav";
    ASSERT_TRUE(WriteSong(silent, empty, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    EXPECT_EQ(ErrorOf(silent), silent.string() + ": the file holds no audio samples");

    // Songs stream in mono or stereo; a surround file is refused, not stored unplayable.
    const std::filesystem::path surround = folder_ / "surround.wav";
    SF_INFO info{};
    info.channels = 4;
    info.samplerate = 44100;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // Written directly because WriteSong always makes stereo files.
    SNDFILE* out = sf_open(surround.c_str(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr);
    // Samples are interleaved: 4410 frames of 4 channels need 17640 floats, a tenth of a second.
    const std::vector<float> frames(4 * 4410, 0.25F);
    EXPECT_EQ(sf_writef_float(out, frames.data(), 4410), 4410);
    sf_close(out);
    EXPECT_EQ(ErrorOf(surround), surround.string() + ": has 4 channels; songs play in mono or stereo");

    // A file cut short in the middle of its data reads as far as it goes.
    const std::filesystem::path whole = folder_ / "whole.flac";
    ASSERT_TRUE(WriteSong(whole, ShortSong(120, 4), SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    std::string bytes;
    ASSERT_TRUE(engine::ReadFile(whole, bytes));
    const std::filesystem::path cut = folder_ / "cut.flac";
    ASSERT_TRUE(engine::WriteFileAtomic(cut, std::string_view(bytes).substr(0, bytes.size() / 2)));
    // Both outcomes are accepted: a shortened result, well under the original 4 seconds, or an
    // ImportError that names the file.
    try {
        const DecodedAudio audio = DecodeAudioFile(cut);
        EXPECT_LT(audio.seconds(), 3.0);
    } catch (const ImportError& error) {
        EXPECT_NE(std::string(error.what()).find(cut.string()), std::string::npos) << error.what();
    }
}

TEST_F(AudioDecoderErrorTest, BytesInMemoryDecodeLikeTheFile) {
    const std::filesystem::path file = folder_ / "song.wav";
    ASSERT_TRUE(WriteSong(file, ShortSong(120, 3), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    std::string bytes;
    ASSERT_TRUE(engine::ReadFile(file, bytes));
    const DecodedAudio fromFile = DecodeAudioFile(file);
    // The second argument is only a name for the bytes; no file called that is written here.
    const DecodedAudio fromBytes = DecodeAudioBytes(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        "dropped.wav");
    EXPECT_EQ(fromBytes.mono, fromFile.mono);
    EXPECT_THROW((void)DecodeAudioBytes(std::span<const std::uint8_t>(), "nothing.wav"), ImportError);
}

}  // namespace
}  // namespace starhop
