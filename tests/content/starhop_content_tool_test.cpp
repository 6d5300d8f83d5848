// The command-line tool as the people who make songs use it: exit status, output, error texts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "content/content_note_generator.h"
#include "content/crypto_helper.h"
#include "content/midi_writer.h"
#include "tests/content/content_fixture.h"

#ifdef STARHOP_CONTENT_TOOL

namespace starhop {
namespace {

// The result is passed to a shell by Run, which splits the arguments and lets a test append a pipe
// or a redirection.
std::string Tool(const std::string& arguments) { return std::string(STARHOP_CONTENT_TOOL) + " " + arguments; }

class StarhopContentToolTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so the path is worked out again every
    // time, from STARHOP_ASSETS or the default folder.
    std::filesystem::path sample = test::AssetsDir() / "StreamingAssets" / "Content_Sample.bin";
};

// Each step reads the file the step before it wrote, so the statuses are asserted and a failure
// ends the chain. Comparing the encrypted file with the shipped one byte for byte also requires
// that encryption gives the same output for the same input.
TEST_F(StarhopContentToolTest, SampleEncryptDecryptRoundTrip) {
    const auto midi = test::TempDir() / "tool_sample.mid";
    const auto content = test::TempDir() / "tool_sample.bin";
    const auto back = test::TempDir() / "tool_back.mid";
    ASSERT_EQ(test::Run(Tool("sample " + midi.string())).status, 0);
    EXPECT_EQ(test::ReadFile(midi), WriteSampleMidi());
    ASSERT_EQ(test::Run(Tool("encrypt " + midi.string() + " " + content.string())).status, 0);
    EXPECT_EQ(test::ReadFile(content), test::ReadFile(sample));
    ASSERT_EQ(test::Run(Tool("decrypt " + content.string() + " " + back.string())).status, 0);
    EXPECT_EQ(test::ReadFile(back), WriteSampleMidi());
}

// The tempo line converts microseconds to beats: 60000000 / 500000 = 120 BPM. Where only a label
// is listed, such as "events: ", the number after it is left open. The pieces are searched one by
// one, so their order is not checked.
TEST_F(StarhopContentToolTest, InfoTellsFormatTracksTicksTempoAndCounts) {
    const auto result = test::Run(Tool("info " + sample.string()));
    ASSERT_EQ(result.status, 0) << result.output;
    for (const char* line : {"format: MultiTrack\n", "tracks: 2\n", "ticks per quarter note: 480\n",
                             "tempo: 500000 microseconds per quarter note (120 BPM)\n",
                             "events: ", "notes played: ", "track 2: \"Starhop sample drums\"", "chart SuperHard: "}) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    }
}

// The file has a proper note of 100 ticks, so only the zero division stands in the way of a chart.
// For info this is a fact to print, with status 0; for notes, which has nothing to deliver, it is
// an error that names the file.
TEST_F(StarhopContentToolTest, InfoSaysWhyAFileWithoutTicksHasNoCharts) {
    MidiWriter writer(0, 0);
    writer.AddTrack().NoteOn(0, 0, 70).NoteOff(100, 0, 70).EndOfTrack();
    const auto midi = test::WriteTemp("no_ticks.mid", writer.Bytes());
    const auto info = test::Run(Tool("info " + midi.string()));
    EXPECT_EQ(info.status, 0) << info.output;
    EXPECT_NE(info.output.find("charts: none, the file has 0 ticks per quarter note\n"), std::string::npos)
        << info.output;
    const auto notes = test::Run(Tool("notes --difficulty Easy " + midi.string()));
    EXPECT_NE(notes.status, 0);
    EXPECT_NE(notes.output.find(midi.string() + ": MIDI file has 0 ticks per quarter note"), std::string::npos)
        << notes.output;
}

TEST_F(StarhopContentToolTest, NotesAreJsonLinesAndBeatsAreTheLevelText) {
    // The name is in lower case here and capitalised in the beats call below, so both spellings
    // have to be accepted.
    const auto notes = test::Run(Tool("notes --difficulty advanced " + sample.string()));
    ASSERT_EQ(notes.status, 0) << notes.output;
    std::istringstream lines(notes.output);
    std::string line;
    int count = 0;
    std::vector<float> times;
    while (std::getline(lines, line)) {
        const auto json = nlohmann::json::parse(line);
        // The increment happens inside the check: lines must be numbered 0, 1, 2 and so on without
        // gaps, and count ends as the number of lines.
        EXPECT_EQ(json.at("noteOrder").get<int>(), count++);
        EXPECT_EQ(ContentNoteGenerator::GetSuitableDifficulty(json.at("nodeID").get<std::uint8_t>()),
                  Difficulty::Advanced);
        times.push_back(json.at("timeAppear").get<float>());
    }
    EXPECT_GT(count, 10);

    const auto beats = test::Run(Tool("beats --difficulty Advanced " + sample.string()));
    ASSERT_EQ(beats.status, 0) << beats.output;
    // Asserted, not just expected, because the last character is cut off below as the newline; an
    // empty output would make that length wrap around.
    ASSERT_TRUE(beats.output.ends_with("\n"));
    std::vector<float> parsed;
    std::istringstream pieces(beats.output.substr(0, beats.output.size() - 1));
    for (std::string piece; std::getline(pieces, piece, '#');) parsed.push_back(std::stof(piece));
    // Beats holds each time once and in rising order, while notes has one line per note. Sorting
    // must come first, since std::unique only removes neighbours: 1.0, 0.5, 1.0 becomes 0.5, 1.0.
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    // The floats are compared exactly, so the level text has to carry enough digits for std::stof
    // to give back the same value.
    EXPECT_EQ(parsed, times);
}

TEST_F(StarhopContentToolTest, ErrorsNameTheFileAndFail) {
    const auto missing = test::TempDir() / "missing.bin";
    // The lambda is called on the spot to build the shortened copy. It needs a sample of more than
    // five bytes to cut from.
    const auto truncated = test::WriteTemp("truncated.bin", [&] {
        auto bytes = test::ReadFile(sample);
        bytes.resize(bytes.size() - 5);
        return bytes;
    }());
    const auto notMidi = test::WriteTemp("not_midi.txt", {'h', 'e', 'l', 'l', 'o'});
    // The text begins with a complete empty object, so the parser has to notice the stray bracket
    // after it and not stop at the first value.
    const auto badKey = test::WriteTemp("bad_key.json", {'{', '}', ']'});
    // Properly encrypted, so that decryption itself goes through and only the check for MIDI data
    // can refuse it.
    const auto notMidiContent =
        test::WriteTemp("not_midi.bin", CryptoHelper::EnCryptContentFile(test::Bytes{'h', 'i'}));
    struct Case {
        std::string arguments;
        std::string message;
    };
    // The output cases cover a folder given as the target and a target whose parent folder does
    // not exist. Some messages are listed only as far as their fixed beginning.
    const std::vector<Case> cases = {
        {"info " + missing.string(), missing.string() + ": no such file"},
        {"info " + test::TempDir().string(), test::TempDir().string() + ": is a folder, not a file"},
        {"decrypt " + sample.string() + " " + test::TempDir().string(),
         test::TempDir().string() + ": is a folder, not a file"},
        {"decrypt " + sample.string() + " " + (missing / "x.mid").string(),
         (missing / "x.mid").string() + ": cannot be written"},
        {"info " + truncated.string(), truncated.string() + ": content file of"},
        {"encrypt " + notMidi.string() + " " + (test::TempDir() / "x.bin").string(),
         notMidi.string() + ": Midi Failed to Load!: Not a valid midi file!"},
        {"decrypt " + notMidiContent.string() + " " + (test::TempDir() / "x.mid").string(),
         notMidiContent.string() + ": decrypts to something that is not a MIDI file"},
        {"beats --difficulty Hard " + sample.string(), "unknown difficulty \"Hard\""},
        {"--key-file " + badKey.string() + " info " + sample.string(), badKey.string() + ": not a JSON object"},
    };
    for (const Case& c : cases) {
        const auto result = test::Run(Tool(c.arguments));
        EXPECT_NE(result.status, 0) << c.arguments;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << c.arguments << "\n" << result.output;
    }
    // The failing encrypt and decrypt cases name these two files as output, so a refused input
    // must not leave a file behind. The folder given as a target must still be a folder.
    EXPECT_FALSE(std::filesystem::exists(test::TempDir() / "x.bin"));
    EXPECT_FALSE(std::filesystem::exists(test::TempDir() / "x.mid"));
    EXPECT_TRUE(std::filesystem::is_directory(test::TempDir()));
}

// Mistakes in the command line itself must give exactly status 2 and a pointer to the help text,
// where the test above only asks for a status other than 0. In the case with k.json, the option
// has to take its value first, so that bogus and not k.json is seen as the subcommand.
TEST_F(StarhopContentToolTest, UsageErrorsNameTheProgramAndExit2) {
    struct Case {
        std::string arguments;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"", "starhop-content: a subcommand is required: encrypt, decrypt, info,"},
        {"bogus " + sample.string(), "starhop-content: unknown subcommand \"bogus\" (encrypt, decrypt,"},
        {"--key-file k.json bogus", "unknown subcommand \"bogus\""},
        {"info", "starhop-content: file is required"},
        {"info --bogus " + sample.string(), "starhop-content: The following argument was not expected: --bogus"},
        {"beats --difficulty Hard " + sample.string(), "unknown difficulty \"Hard\""},
    };
    for (const Case& c : cases) {
        const auto result = test::Run(Tool(c.arguments));
        EXPECT_EQ(result.status, 2) << c.arguments << "\n" << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << c.arguments << "\n" << result.output;
        EXPECT_NE(result.output.find("Run `starhop-content --help`"), std::string::npos) << result.output;
    }
    const auto version = test::Run(Tool("--version"));
    EXPECT_EQ(version.status, 0);
    // Checked at the very start of the output, which holds both streams, so no warning may come
    // before it.
    EXPECT_TRUE(version.output.starts_with("starhop-content 0.")) << version.output;
    const auto help = test::Run(Tool("info --help"));
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("Usage: starhop-content info [OPTIONS] file"), std::string::npos) << help.output;
}

TEST_F(StarhopContentToolTest, OutputsGoToStandardOutputThroughDashOrDevStdoutInAPipe) {
    for (const char* output : {"-", "/dev/stdout"}) {
        const auto piped = test::TempDir() / "piped.mid";
        // The status of a pipeline is that of its last command, here cat, so it says little about
        // the tool. The comparison of the bytes below is what shows that the whole file came
        // through.
        const auto result = test::Run(Tool("decrypt " + sample.string() + " " + output) + " | cat > " + piped.string());
        EXPECT_EQ(result.status, 0) << output << "\n" << result.output;
        EXPECT_EQ(test::ReadFile(piped), WriteSampleMidi()) << output;
    }
    const auto json = test::Run(Tool("info --json " + sample.string()));
    ASSERT_EQ(json.status, 0) << json.output;
    const auto info = nlohmann::json::parse(json.output);
    EXPECT_EQ(info.at("format"), "MultiTrack");
    EXPECT_EQ(info.at("ticksPerQuarterNote"), 480);
    EXPECT_EQ(info.at("tracks").size(), 2U);
    // The array counts from 0, so this is the track the plain text calls "track 2".
    EXPECT_EQ(info.at("tracks")[1].at("name"), "Starhop sample drums");
    EXPECT_GT(info.at("charts").at("SuperHard").get<int>(), 0);
}

// Replacing the path with a freshly written file would turn the link into a regular file. The tool
// has to write through it, so the link survives and the three bytes in the target give way to the
// decrypted file.
TEST_F(StarhopContentToolTest, WritingThroughALinkKeepsTheLink) {
    const auto target = test::WriteTemp("link_target.mid", {1, 2, 3});
    const auto link = test::TempDir() / "link.mid";
    // create_symlink throws if the path exists, while remove simply returns false when there is
    // nothing to delete.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(target, link);
    const auto result = test::Run(Tool("decrypt " + sample.string() + " " + link.string()));
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(test::ReadFile(target), WriteSampleMidi());
}

TEST_F(StarhopContentToolTest, AFullStandardOutputFailsWithAMessage) {
    // Every write to this device fails as if the disk were full. Systems without it skip the test.
    if (!std::filesystem::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // Standard output is the device; the message goes to standard error.
    const auto result = test::Run("(" + Tool("info " + sample.string()) + " >/dev/full)");
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.output.find("standard output: cannot be written"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace starhop

#endif
