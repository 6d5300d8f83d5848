/*
 * Checks the decoding of compressed audio from disk, piece by piece, and its use behind a streamed
 * clip. One tone stored as Ogg Vorbis, FLAC and MP3 goes through the same test, which reads it to
 * the end, seeks back and compares the samples. Other tests give the files misleading names, or
 * damage them, to show that the content selects the decoder and that a refusal gives the path and
 * a reason.
 */
#include "engine/audio_stream.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/audio_clip.h"
#include "engine/files.h"
#include "tests/support/temp_folder.h"

namespace {

// Built from this source's own path as the compiler saw it, so the sample files are looked up
// beside the source and must still be there when the tests run.
const std::filesystem::path kData = std::filesystem::path(__FILE__).parent_path() / "data";

class AudioStreamFormats : public ::testing::TestWithParam<const char*> {};

// The same tone in each format the game streams: 0.5 s of 440 Hz and 660 Hz at 22,050 Hz.
TEST_P(AudioStreamFormats, ReadsTheWholeStreamPieceByPieceAndSeeksToTheSample) {
    std::string error;
    auto stream = engine::AudioStream::Open(kData / GetParam(), &error);
    ASSERT_TRUE(stream) << error;
    EXPECT_EQ(stream->channels(), 2);
    EXPECT_EQ(stream->frequency(), 22050);
    EXPECT_EQ(stream->frames(), 11025);
    // Room for 1000 frames of two interleaved samples each.
    std::vector<std::int16_t> piece(2 * 1000);
    std::vector<std::int16_t> whole;
    // Read returns frames, not samples, and 0 at the end, which stops the loop. The samples to
    // keep are therefore twice the returned count; anything behind them in the buffer is left from
    // an earlier read.
    while (const std::int64_t frames = stream->Read(piece)) {
        EXPECT_LE(frames, 1000);
        whole.insert(whole.end(), piece.begin(), piece.begin() + frames * 2);
    }
    EXPECT_FALSE(stream->damaged());
    EXPECT_EQ(static_cast<std::int64_t>(whole.size()), 2 * stream->frames());
    EXPECT_EQ(stream->position(), stream->frames());
    int peak = 0;
    // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
    for (const std::int16_t sample : whole) peak = std::max(peak, std::abs(static_cast<int>(sample)));
    EXPECT_GT(peak, 2000) << "the tone is there, not silence";

    ASSERT_TRUE(stream->Seek(5000));
    EXPECT_EQ(stream->position(), 5000);
    ASSERT_EQ(stream->Read(piece), 1000);
    // Frames 5000 to 5999 are samples 10000 to 11999 of the full read, so a seek that lands even
    // one frame off gives a different piece.
    EXPECT_EQ(std::vector<std::int16_t>(piece.begin(), piece.end()),
              std::vector<std::int16_t>(whole.begin() + 2 * 5000, whole.begin() + 2 * 6000));
    EXPECT_TRUE(stream->Seek(1 << 30)) << "clamped to the end";
    EXPECT_EQ(stream->Read(piece), 0);

    // A streamed clip knows its decoded length and holds no samples.
    const auto clip = engine::AudioClip::OpenStream(kData / GetParam(), "tone", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_TRUE(clip->streamed());
    EXPECT_TRUE(clip->loaded());
    EXPECT_TRUE(clip->samples.empty());
    EXPECT_EQ(clip->frames, 11025);
    // 11,025 frames at 22,050 per second are 0.5 s.
    EXPECT_FLOAT_EQ(clip->length(), 0.5F);
}

INSTANTIATE_TEST_SUITE_P(Tone, AudioStreamFormats,
                         ::testing::Values("tone_stereo_22050.ogg", "tone_stereo_22050.flac", "tone_stereo_22050.mp3"),
                         [](const auto& param) {
                             // GoogleTest does not accept dots in parameter names, so ".ogg"
                             // becomes "ogg".
                             return std::filesystem::path(param.param).extension().string().substr(1);
                         });

TEST(AudioStream, TheContentChoosesTheDecoderNotTheName) {
    const engine::testing::TempFolder folder;
    for (const char* source : {"tone_stereo_22050.flac", "tone_stereo_22050.mp3", "tone_stereo_22050.ogg"}) {
        // Gives names such as "tone_stereo_22050.flac.wav", whose last extension fits none of the
        // contents.
        const std::filesystem::path misnamed = folder / (std::string(source) + ".wav");
        std::filesystem::copy_file(kData / source, misnamed);
        std::string error;
        const auto stream = engine::AudioStream::Open(misnamed, &error);
        ASSERT_TRUE(stream) << error;
        EXPECT_EQ(stream->frames(), 11025) << source;
    }
}

TEST(AudioStream, RefusesWhatItCannotPlayNamingTheFile) {
    const engine::testing::TempFolder folder;
    std::string flac;
    ASSERT_TRUE(engine::ReadFile(kData / "tone_stereo_22050.flac", flac));
    const std::filesystem::path headerOnly = folder / "header_only.flac";
    // A FLAC file begins with a 4-byte marker, a 4-byte block header and 34 bytes of stream
    // information, 42 in all, so 40 bytes end inside that first block.
    ASSERT_TRUE(engine::WriteFileAtomic(headerOnly, flac.substr(0, 40)));
    const std::filesystem::path garbled = folder / "garbled.flac";
    std::string noise = flac;
    // The first 200 bytes stay intact, so the file is still recognised as FLAC and fails as
    // damaged. The noise comes from the index alone and is the same on every run.
    for (std::size_t i = 200; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919) & 0xFF);
    ASSERT_TRUE(engine::WriteFileAtomic(garbled, noise));
    const std::filesystem::path fakeMp3 = folder / "fake.mp3";
    ASSERT_TRUE(engine::WriteFileAtomic(fakeMp3, "ID3 and then no audio at all"));

    // The reason depends on how far recognition got. A folder counts as no file at all, and FLAC
    // and MP3 share one message.
    const struct {
        std::filesystem::path file;
        std::string why;
    } cases[] = {
        {kData / "missing.ogg", "no such file"},
        {kData, "no such file"},
        {kData / "pixels_3x2.png", "not an Ogg Vorbis, FLAC or MP3 stream"},
        {kData / "crafted_comment_length.ogg", "not an Ogg Vorbis stream"},
        {headerOnly, "not a FLAC or MP3 stream"},
        {garbled, "damaged stream"},
        {fakeMp3, "not a FLAC or MP3 stream"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(engine::AudioClip::OpenStream(c.file, "x", &error), nullptr) << c.file;
        EXPECT_EQ(error, c.file.string() + ": " + c.why);
    }
}

}  // namespace
