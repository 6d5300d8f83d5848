/*
 * Checks streamed decoding of Ogg Vorbis audio, first through the stream itself and then through
 * an audio clip built on it. One stereo tone serves both: it is read to its end in small pieces,
 * and that full copy becomes the reference for what a seek must return. The last test feeds in
 * paths that cannot be played and compares the whole error text.
 */
#include "engine/ogg_stream.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/audio_clip.h"

namespace {

const std::filesystem::path kData = std::filesystem::path(__FILE__).parent_path() / "data";

TEST(OggStream, ReadsTheWholeStreamPieceByPieceAndSeeksToTheSample) {
    std::string error;
    auto stream = engine::OggStream::Open(kData / "tone_stereo_22050.ogg", &error);
    ASSERT_TRUE(stream) << error;
    EXPECT_EQ(stream->channels(), 2);
    EXPECT_EQ(stream->frequency(), 22050);
    EXPECT_EQ(stream->frames(), 11025);
    std::vector<std::int16_t> piece(2 * 1000);
    std::vector<std::int16_t> whole;
    // Read counts frames, not samples, so a stereo piece holds twice as many values. The 11025
    // frames arrive as pieces of at most 1000, and the 0 returned at the end stops the loop.
    while (const std::int64_t frames = stream->Read(piece)) {
        EXPECT_LE(frames, 1000);
        whole.insert(whole.end(), piece.begin(), piece.begin() + frames * 2);
    }
    EXPECT_EQ(static_cast<std::int64_t>(whole.size()), 2 * stream->frames());
    EXPECT_EQ(stream->position(), stream->frames());

    ASSERT_TRUE(stream->Seek(5000));
    ASSERT_EQ(stream->Read(piece), 1000);
    EXPECT_EQ(std::vector<std::int16_t>(piece.begin(), piece.end()),
              std::vector<std::int16_t>(whole.begin() + 2 * 5000, whole.begin() + 2 * 6000));
    EXPECT_TRUE(stream->Seek(1 << 30)) << "clamped to the end";
    EXPECT_EQ(stream->Read(piece), 0);
}

TEST(OggStream, AStreamedClipKnowsItsDecodedLengthAndHoldsNoSamples) {
    std::string error;
    const auto clip = engine::AudioClip::OpenOggStream(kData / "tone_stereo_22050.ogg", "tone", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_TRUE(clip->streamed());
    EXPECT_TRUE(clip->loaded());
    EXPECT_TRUE(clip->samples.empty());
    EXPECT_EQ(clip->frames, 11025);
    // 11025 frames at 22050 a second last 0.5 s.
    EXPECT_FLOAT_EQ(clip->length(), 0.5F);
}

TEST(OggStream, RefusesWhatItCannotPlayNamingTheFile) {
    // A folder is refused with the same words as a missing file.
    const struct {
        std::filesystem::path file;
        std::string why;
    } cases[] = {
        {kData / "missing.ogg", "no such file"},
        {kData, "no such file"},
        {kData / "pixels_3x2.png", "not an Ogg Vorbis stream"},
        {kData / "crafted_comment_length.ogg", "not an Ogg Vorbis stream"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(engine::AudioClip::OpenOggStream(c.file, "x", &error), nullptr);
        EXPECT_EQ(error, c.file.string() + ": " + c.why);
    }
}

}  // namespace
