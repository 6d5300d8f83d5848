/*
 * Follows a content file from its path on disk to the lines it leaves in the log: finding it,
 * loading the bytes, decoding them and printing the note table. ReadContents and LoadFile are
 * called directly, while Load finishes through the frame loop, so its tests run frames before they
 * read the log. The content key and the assets root are static state, so tests that change them
 * put them back at the end. The final test covers how beat times are turned into text.
 */
#include "content/sample_read_contents.h"

#include <gtest/gtest.h>

#include "content/beat_time_text.h"
#include "content/content_key.h"
#include "content/crypto_helper.h"
#include "content/midi_writer.h"
#include "engine/application.h"
#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "tests/content/content_fixture.h"
#include "tests/support/engine_test.h"

namespace starhop {
namespace {

using SampleReadContentsTest = engine::testing::EngineTest;

TEST_F(SampleReadContentsTest, LogsTheAdvancedChartOfTheShippedFile) {
    const std::string path = SampleReadContents::ContentPath((test::AssetsDir() / "StreamingAssets").string());
    EXPECT_TRUE(path.ends_with("/StreamingAssets/Content_Sample.bin"));
    const auto bytes = SampleReadContents::LoadFile(path);
    ASSERT_TRUE(bytes.has_value());

    // Capturing starts after the file is loaded, so the count of four belongs to ReadContents
    // alone.
    engine::LogCapture log;
    SampleReadContents::ReadContents(*bytes);
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "Size Of File:" + std::to_string(bytes->size()));
    EXPECT_EQ(lines[1].text, "Here is the result of Content Tool");
    EXPECT_EQ(lines[2].text,
              "Each Note of content 2 important key are: <timeAppear>: Time It Appeare and  <stingIndex>: line index "
              "(max=5 line)");
    // The normal report is logged at warning level too; the Error level is what tells a failure
    // apart.
    for (const auto& line : lines) EXPECT_EQ(line.severity, engine::LogSeverity::Warning);
    const std::string& table = lines[3].text;
    ASSERT_TRUE(table.starts_with("ID\tIndex\t TimeAppear:\n"));
    // The first Advanced note of the sample: order 0, note 96 (index 0), half a second in.
    EXPECT_EQ(table.substr(table.find('\n') + 1, 8), "0\t0\t0.5\n");
    // One newline ends the header, so more than ten means at least ten further lines below it.
    EXPECT_GT(std::count(table.begin(), table.end(), '\n'), 10);
}

TEST_F(SampleReadContentsTest, LoadReadsTheStreamingAssetsFileOnALaterFrame) {
    // Load takes no path and finds the file through the assets root, so the override has to be set
    // first.
    engine::Application::SetAssetsRootOverride(test::AssetsDir());
    auto& loader = engine::GameObject::Create("loader").AddComponent<SampleReadContents>();
    engine::LogCapture log;
    loader.Load();
    const std::string path = (test::AssetsDir() / "StreamingAssets" / "Content_Sample.bin").string();
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines()[0].text, "Load Content In:" + path);
    EXPECT_EQ(log.Lines().size(), 1u) << "the file arrives on a later frame";
    engine::FrameLoop::RunFrames(2);
    const auto lines = log.Lines();
    // One line from Load itself plus the four from ReadContents, so the table sits at index 4 here
    // instead of 3.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(lines[1].text.starts_with("Size Of File:"));
    EXPECT_TRUE(lines[4].text.starts_with("ID\tIndex\t TimeAppear:\n"));
    engine::Application::SetAssetsRootOverride({});
}

// The text must lie within a single log entry, but an entry may itself hold newlines, as the note
// table does.
bool HasLineWith(const engine::LogCapture& log, const std::string& text) {
    const auto lines = log.Lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const auto& line) { return line.text.find(text) != std::string::npos; });
}

TEST_F(SampleReadContentsTest, LoadUsesTheKeySettingOfTheAssetsFolder) {
    const std::filesystem::path assets = test::TempDir() / "keyed_assets";
    std::filesystem::create_directories(assets / "StreamingAssets");
    const std::string setting = R"({"pass_phrase": "another phrase", "salt": "0102030405060708"})";
    test::WriteTemp("keyed_assets/content_key.json", test::Bytes(setting.begin(), setting.end()));
    // The file is encrypted with the same phrase and salt as the JSON setting: the hex text
    // 0102030405060708 stands for the bytes 1 to 8.
    GlobalKey::Use({"another phrase", {1, 2, 3, 4, 5, 6, 7, 8}});
    test::WriteTemp("keyed_assets/StreamingAssets/Content_Sample.bin",
                    CryptoHelper::EnCryptContentFile(WriteSampleMidi()));
    // Going back to the default key before Load matters: a readable table then proves that the key
    // came from content_key.json and was not left over from the encryption above.
    GlobalKey::Use(DefaultContentKey());

    engine::Application::SetAssetsRootOverride(assets);
    auto& loader = engine::GameObject::Create("loader").AddComponent<SampleReadContents>();
    engine::LogCapture log;
    loader.Load();
    engine::FrameLoop::RunFrames(2);
    EXPECT_FALSE(HasLineWith(log, "Error:"));
    EXPECT_TRUE(HasLineWith(log, "ID\tIndex\t TimeAppear:\n0\t0\t0.5\n"));

    // A malformed setting is named and nothing is read.
    test::WriteTemp("keyed_assets/content_key.json", test::Bytes{'[', ']'});
    // A fresh capture is needed because the first one already holds a "Size Of File:" line from
    // the successful load.
    engine::LogCapture broken;
    loader.Load();
    engine::FrameLoop::RunFrames(2);
    EXPECT_TRUE(broken.Contains("Error:" + (assets / "content_key.json").string() + ": not a JSON object"));
    EXPECT_FALSE(HasLineWith(broken, "Size Of File:"));

    GlobalKey::Use(DefaultContentKey());
    engine::Application::SetAssetsRootOverride({});
}

TEST_F(SampleReadContentsTest, FailuresBecomeErrorLines) {
    engine::LogCapture log;
    // The size is logged before the bytes are decoded, so bad input gives that line, then one
    // error and none of the table text.
    SampleReadContents::ReadContents(std::vector<std::uint8_t>(20, 7));
    EXPECT_TRUE(log.Contains("Size Of File:20"));
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[1].severity, engine::LogSeverity::Error);
    EXPECT_TRUE(log.Lines()[1].text.starts_with("Error:content file of 20 bytes"));
}

TEST_F(SampleReadContentsTest, LoadFileNeedsAnExistingFile) {
    EXPECT_FALSE(SampleReadContents::LoadFile("").has_value());
    EXPECT_FALSE(SampleReadContents::LoadFile((test::TempDir() / "missing.bin").string()).has_value());
    // A folder exists but has no contents to read as a file, so a check for existence alone would
    // not be enough.
    EXPECT_FALSE(SampleReadContents::LoadFile(test::TempDir().string()).has_value());
    const auto path = test::WriteTemp("three.bin", {1, 2, 3});
    EXPECT_EQ(SampleReadContents::LoadFile(path.string()), (std::vector<std::uint8_t>{1, 2, 3}));
}

// The times 2, 0.5, 2 and 0.00001 become "0.00001#0.5#2": sorted, the repeated 2 dropped, whole
// numbers without a decimal point and small ones without an exponent. An empty list gives an empty
// text, and 1.2f prints as "1.2" and not with the digits of its nearest binary value.
TEST(BeatTimeTextTest, AscendingDistinctSecondsJoinedByHash) {
    std::vector<NoteData> notes(4);
    notes[0].timeAppear = 2.0f;
    notes[1].timeAppear = 0.5f;
    notes[2].timeAppear = 2.0f;
    notes[3].timeAppear = 0.00001f;
    EXPECT_EQ(BeatTimeText(notes), "0.00001#0.5#2");
    EXPECT_EQ(BeatTimeText({}), "");
    EXPECT_EQ(FormatSeconds(1.2f), "1.2");
}

}  // namespace
}  // namespace starhop
