/*
 * These tests import small made-up songs into a library inside a temporary folder and compare the
 * result with what lands on disk, in the catalogue, in the log and in the game's song list. The
 * fixture writes two source songs and hands the tests a library whose folder starts out absent. A
 * typical test calls Import, then checks the returned result against Files() and Songs(), which
 * read the folder afresh. Some tests damage, cut or add files between the calls to exercise
 * rebuilding, sweeping and older layouts. Others follow a song further, into playback, saved
 * progress and the command-line tool.
 */
#include "import/user_library.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "engine/audio_backend.h"
#include "engine/audio_stream.h"
#include "engine/files.h"
#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/player_prefs.h"
#include "import/import_error.h"
#include "import/library_lock.h"
#include "import/user_songs.h"
#include "level/beat_map.h"
#include "level/sound_manager.h"
#include "screens/player_progress_controller.h"
#include "tests/import/import_fixture.h"
#include "tests/support/temp_folder.h"

namespace starhop {
namespace {

using testing::FormatCase;
using testing::FormatCaseName;
using testing::ShortSong;
using testing::WriteSong;

// The two sources differ in tempo and format, so they get different content ids and the tests can
// tell one from the other. The WAV is re-encoded when stored and the FLAC is not, which covers
// both ways of storing.
class UserLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Many tests provoke warnings on purpose, so logging to stderr is off while a test runs
        // and TearDown turns it on again. LogCapture still receives the lines that tests look at.
        engine::SetLogToStderr(false);
        ASSERT_TRUE(WriteSong(song_, ShortSong(120, 20), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        ASSERT_TRUE(WriteSong(other_, ShortSong(100, 20), SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    }
    void TearDown() override { engine::SetLogToStderr(true); }

    // Takes the list by value, so callers can pass a temporary and their own lists stay as they
    // were.
    [[nodiscard]] static std::vector<std::string> Sorted(std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    }
    // The library's files but its two lock files, which stay once made.
    [[nodiscard]] std::vector<std::string> Files() const {
        std::vector<std::filesystem::path> entries;
        std::vector<std::string> names;
        // A folder that cannot be listed gives an empty result. Tests of failed imports therefore
        // pass whether the folder was left empty or was never made.
        if (engine::ListDirectory(library_.folder(), entries)) {
            for (const auto& entry : entries) {
                const std::string name = entry.filename().string();
                if (name != "catalogue.lock" && name != "writers.lock") names.push_back(name);
            }
        }
        // Directory order is not defined, so both sides of a comparison are sorted: this list
        // here, the expected one in SongFiles.
        std::sort(names.begin(), names.end());
        return names;
    }
    // A stored song's three files, and the catalogue.
    [[nodiscard]] static std::vector<std::string> SongFiles(const std::string& id, const std::string& audio) {
        return Sorted({id + ".beats.txt", id + audio, id + ".song.json", "catalogue.json"});
    }

    // The order of these members matters: the paths and the library below are built from folder_,
    // so it must be constructed first. Being first, it is also destroyed last, after the library
    // that works inside it.
    engine::testing::TempFolder folder_;
    std::filesystem::path song_ = folder_ / "Night Drive.wav";
    std::filesystem::path other_ = folder_ / "other.flac";
    UserLibrary library_{folder_ / "data" / "imported"};
};

TEST_F(UserLibraryTest, StoresAudioBeatTextAndAnEntryAndRemovesThemAgain) {
    float last = 0;
    // The progress callback may report the same fraction twice but must not go back, and the last
    // report has to be 1. Since last starts at 0, a negative fraction would fail too.
    const ImportResult result = library_.Import({song_, "", Difficulty::Normal}, [&](float fraction) {
        EXPECT_GE(fraction, last);
        last = fraction;
    });
    EXPECT_FLOAT_EQ(last, 1.0F);
    const UserSong& song = result.song;
    EXPECT_TRUE(IsContentId(song.id)) << song.id;
    EXPECT_EQ(song.id, ContentId(song_));
    EXPECT_EQ(song.s_Name, "Night Drive");
    EXPECT_EQ(song.source, "Night Drive.wav");
    // The tempo is measured from the sound, not read from the file, so it may be off by one
    // percent: 1.2 of 120 beats a minute.
    EXPECT_NEAR(song.bpm, 120, 1.2);
    EXPECT_NEAR(song.seconds, 20, 0.01);
    EXPECT_EQ(song.beats, static_cast<int>(result.chart.beats.size()));
    EXPECT_FALSE(result.replaced);
    // The source is a WAV file, yet the library holds a FLAC one. Comparing the whole listing also
    // proves that no part file was left over.
    EXPECT_EQ(Files(), SongFiles(song.id, ".flac"));
    EXPECT_EQ(result.audio, library_.folder() / (song.id + ".flac"));
    EXPECT_TRUE(result.warnings.empty());

    std::string text;
    ASSERT_TRUE(engine::ReadFile(result.beatText, text));
    // The stored beat text is the chart's own text plus a closing newline, and nothing else.
    EXPECT_EQ(text, result.chart.BeatText() + "\n");
    ASSERT_EQ(library_.Songs().size(), 1U);
    EXPECT_EQ(library_.Songs()[0].id, song.id);

    // The same file again renews its entry under the same id.
    const ImportResult again = library_.Import({song_, "Renamed", Difficulty::SuperHard});
    EXPECT_TRUE(again.replaced);
    ASSERT_EQ(library_.Songs().size(), 1U);
    EXPECT_EQ(library_.Songs()[0].s_Name, "Renamed");
    EXPECT_EQ(library_.Songs()[0].difficulty, "SuperHard");

    const std::string otherId = library_.Import({other_, "Other", Difficulty::Easy}).song.id;
    ASSERT_EQ(library_.Songs().size(), 2U);
    EXPECT_TRUE(library_.Remove(song.id));
    // A second Remove of the same id finds nothing and reports false instead of throwing.
    EXPECT_FALSE(library_.Remove(song.id));
    ASSERT_EQ(library_.Songs().size(), 1U);
    EXPECT_EQ(library_.Songs()[0].id, otherId);
    EXPECT_EQ(Files(), SongFiles(otherId, ".flac"));
}

TEST_F(UserLibraryTest, AFailedImportLeavesNothingBehind) {
    const std::filesystem::path bad = folder_ / "broken.mp3";
    std::ofstream(bad) << "not audio";
    EXPECT_THROW((void)library_.Import({bad, "", Difficulty::Normal}), ImportError);
    const std::filesystem::path quiet = folder_ / "quiet.wav";
    // Unlike the broken file above, this is a well-formed WAV whose samples are all zero. It is
    // refused for what it contains, so this covers a failure at a later step than an unreadable
    // file.
    KnownSong silence = ShortSong(120, 5);
    std::fill(silence.mono.begin(), silence.mono.end(), 0.0F);
    ASSERT_TRUE(WriteSong(quiet, silence, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    EXPECT_THROW((void)library_.Import({quiet, "", Difficulty::Normal}), ImportError);
    // The list is empty even of catalogue.json: a failed first import does not leave an empty
    // catalogue either.
    EXPECT_EQ(Files(), std::vector<std::string>{});
    EXPECT_TRUE(library_.Songs().empty());
}

TEST_F(UserLibraryTest, ADamagedCatalogueIsKeptAsANumberedBackupAndRebuiltFromTheSongsOwnRecords) {
    const UserSong first = library_.Import({song_, "Café del Mar", Difficulty::Easy}).song;
    const UserSong second = library_.Import({other_, "", Difficulty::SuperHard}).song;
    const std::filesystem::path catalogue = library_.folder() / "catalogue.json";
    // Two rounds show that backups are numbered: the second damage goes to .damaged-2 and does not
    // overwrite .damaged-1. The second round also proves that the first rebuild left the songs'
    // records intact.
    for (const int damage : {1, 2}) {
        ASSERT_TRUE(engine::WriteFileAtomic(catalogue, "{\"songs\": [ {\"id\": \"1234\""));
        // The capture starts after the damage is written and before Songs() runs, so the single
        // line expected below comes from the read that finds the damage.
        engine::LogCapture log;
        const std::vector<UserSong> songs = library_.Songs();
        ASSERT_EQ(songs.size(), 2U) << "damage " << damage;
        // The rebuild keeps the order of import as well as the fields. Names with letters outside
        // ASCII must come back byte for byte.
        EXPECT_EQ(songs[0].id, first.id);
        EXPECT_EQ(songs[0].s_Name, "Café del Mar");
        EXPECT_EQ(songs[0].difficulty, "Easy");
        EXPECT_FLOAT_EQ(songs[0].bpm, first.bpm);
        EXPECT_FLOAT_EQ(songs[0].gainDb, first.gainDb);
        EXPECT_EQ(songs[1].id, second.id);
        EXPECT_EQ(songs[1].difficulty, "SuperHard");
        ASSERT_EQ(log.Lines().size(), 1U);
        EXPECT_EQ(log.Lines()[0].severity, engine::LogSeverity::Warning);
        const std::string backup = catalogue.string() + ".damaged-" + std::to_string(damage);
        EXPECT_NE(log.Lines()[0].text.find("the catalogue is damaged (" + catalogue.string()), std::string::npos)
            << log.Lines()[0].text;
        EXPECT_NE(log.Lines()[0].text.find("kept aside as " + backup + "; rebuilt from the songs' own records with 2"),
                  std::string::npos)
            << log.Lines()[0].text;
        EXPECT_TRUE(engine::FileExists(backup));
    }
    // The rebuilt catalogue was saved: reading it again warns no more, and remove reaches the songs.
    engine::LogCapture quiet;
    EXPECT_EQ(library_.Songs().size(), 2U);
    EXPECT_TRUE(quiet.Lines().empty());
    EXPECT_TRUE(library_.Remove(first.id));
    // A lost catalogue is rebuilt the same way.
    std::filesystem::remove(catalogue);
    // One song is expected, not two: Remove took away the first song's own record along with its
    // files. Had the record stayed, this rebuild would bring the removed song back.
    ASSERT_EQ(library_.Songs().size(), 1U);
    EXPECT_EQ(library_.Songs()[0].id, second.id);
}

TEST_F(UserLibraryTest, ImportsRunningAtOnceAllLand) {
    constexpr int kImports = 6;
    std::vector<std::filesystem::path> files;
    // The tempos run 100, 108, 116, 124, 132 and 140, so the six files differ in content and get
    // six ids. Equal files would share an id and replace one another, and the count at the end
    // would fall short.
    for (int i = 0; i < kImports; ++i) {
        files.push_back(folder_ / ("song" + std::to_string(i) + ".wav"));
        ASSERT_TRUE(
            WriteSong(files.back(), ShortSong(100 + 8 * static_cast<float>(i), 8), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    }
    std::vector<std::thread> writers;
    std::atomic<int> failed{0};
    for (const std::filesystem::path& file : files) {
        // The thread keeps its own copy of the path and refers to the other locals. Those
        // references hold because the threads are joined before the test returns.
        writers.emplace_back([&, file] {
            // Each its own library object, as the game and a tool would be.
            UserLibrary own(library_.folder());
            // An exception that escapes a thread's function ends the whole program through
            // std::terminate. A failed import is counted here and reported after the join.
            try {
                (void)own.Import({file, "", Difficulty::Normal});
            } catch (const ImportError&) {
                ++failed;
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(failed, 0);
    // This is the check for lost updates. If two writers read the same catalogue and each saved it
    // with just its own song added, one entry would vanish and the count would be below six.
    EXPECT_EQ(library_.Songs().size(), static_cast<std::size_t>(kImports));
}

TEST_F(UserLibraryTest, LeftoversOfDeadWritersAreSweptButNeverALiveWritersFiles) {
    (void)library_.Import({song_, "", Difficulty::Normal});
    const std::vector<std::string> stored = Files();
    // Two part files of an unfinished import and one temporary file of a catalogue save, the kinds
    // of leftovers a writer may drop when it dies.
    const std::vector<std::string> leftovers = {"0123456789abcdef.audio.part", "0123456789abcdef.beats.txt.part",
                                                "catalogue.json.tmp-999999-3"};
    for (const std::string& name : leftovers) ASSERT_TRUE(engine::WriteFileAtomic(library_.folder() / name, "x"));
    {
        // A writer at work holds the writers' lock shared: its part files stay.
        const LibraryLock working = LibraryLock::Hold(library_.folder() / "writers.lock", LibraryLock::Mode::Shared);
        // The sweep gives way to the shared lock and returns 0 at once instead of waiting for it.
        // If it waited, this test would hang, since the lock is held by the same thread.
        EXPECT_EQ(library_.SweepLeftovers(), 0);
        // Four stored files and three leftovers make seven: the sweep touched none of them.
        EXPECT_EQ(Files().size(), stored.size() + leftovers.size());
    }
    // The lock ended with the block above, so no writer is at work now and the sweep removes all
    // three. The stored song's files must survive it.
    EXPECT_EQ(library_.SweepLeftovers(), static_cast<int>(leftovers.size()));
    EXPECT_EQ(Files(), stored);
    // An import sweeps before it starts.
    ASSERT_TRUE(engine::WriteFileAtomic(library_.folder() / leftovers[0], "x"));
    (void)library_.Import({other_, "", Difficulty::Normal});
    EXPECT_FALSE(engine::FileExists(library_.folder() / leftovers[0]));
}

TEST_F(UserLibraryTest, OnlyRegularFilesAreReadAndDevicesAreRefusedAtOnce) {
    // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody
    // does here. The kind of file must be found out before any such open, or this test would never
    // finish; the two devices would supply bytes without end.
    const std::filesystem::path fifo = folder_ / "pipe.mp3";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const std::filesystem::path& file :
         {std::filesystem::path("/dev/zero"), std::filesystem::path("/dev/urandom"), fifo}) {
        // A try block is used instead of EXPECT_THROW because the message is compared as well. The
        // reason has to be the kind of file, not a decoding error met later.
        try {
            (void)library_.Import({file, "", Difficulty::Normal});
            ADD_FAILURE() << file << " was imported";
        } catch (const ImportError& error) {
            EXPECT_EQ(std::string(error.what()), file.string() + ": is a device, pipe or socket, not an audio file");
        }
    }
    EXPECT_TRUE(library_.Songs().empty());
}

TEST_F(UserLibraryTest, ACutFileIsImportedAsFarAsItIsWholeWithAWarning) {
    // The field says holds the part of the warning that depends on the format; the rest of the
    // message is the same for both cases.
    struct Cut {
        const char* file;
        int format;
        const char* says;
    };
    // A FLAC header states the full length, so the warning can name the 0:20 that was expected. An
    // Ogg stream has no such figure at its start, so the cut shows by the missing end mark.
    for (const Cut& cut : {Cut{"cut.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, " without its end mark"},
                           Cut{"cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "of 0:20"}}) {
        const std::filesystem::path whole = folder_ / (std::string("whole-") + cut.file);
        ASSERT_TRUE(WriteSong(whole, ShortSong(120, 20), cut.format));
        std::string bytes;
        ASSERT_TRUE(engine::ReadFile(whole, bytes));
        const std::filesystem::path file = folder_ / cut.file;
        ASSERT_TRUE(engine::WriteFileAtomic(file, std::string_view(bytes).substr(0, bytes.size() / 2)));
        const ImportResult result = library_.Import({file, "", Difficulty::Normal});
        ASSERT_EQ(result.warnings.size(), 1U) << cut.file;
        EXPECT_NE(result.warnings[0].find(file.string() + ": the file ends after 0:"), std::string::npos)
            << result.warnings[0];
        EXPECT_NE(result.warnings[0].find(cut.says), std::string::npos) << result.warnings[0];
        EXPECT_NE(result.warnings[0].find("imported as far as it is whole"), std::string::npos);
        // Half the bytes of a 20 second song hold about 10 seconds, but compressed sound does not
        // spread evenly over the file. Anything between 8 and 12 seconds is accepted.
        EXPECT_LT(result.song.seconds, 12) << cut.file;
        EXPECT_GT(result.song.seconds, 8) << cut.file;
    }
}

TEST_F(UserLibraryTest, ACancelledImportLeavesNothingBehind) {
    std::stop_source stop;
    // The stop is requested before the import begins, so the outcome does not depend on timing
    // between threads.
    stop.request_stop();
    EXPECT_THROW((void)library_.Import({song_, "", Difficulty::Normal}, {}, stop.get_token()), ImportCancelled);
    EXPECT_EQ(Files(), std::vector<std::string>{});
}

// Every song plays at -14 LUFS: a quiet one is lifted, a loud one lowered, never past -1 dBTP.
TEST_F(UserLibraryTest, EachSongCarriesTheGainThatBringsItToTheCommonLoudness) {
    std::vector<float> gains;
    for (const float scale : {0.1F, 0.9F}) {
        KnownSong song = ShortSong(120, 10);
        // The factors come to 0.3 and 2.7. A sample of 0.5 becomes 0.15 in the quiet song, while
        // in the loud one it would be 1.35 and is clamped to 0.99.
        for (float& sample : song.mono) sample = std::clamp(sample * scale * 3, -0.99F, 0.99F);
        const std::filesystem::path file = folder_ / ("level" + std::to_string(scale) + ".wav");
        ASSERT_TRUE(WriteSong(file, song, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
        // The source is decoded a second time outside the library, so the stored gain can be
        // checked against levels measured here.
        const DecodedAudio audio = DecodeAudioFile(file);
        const float gain = library_.Import({file, "", Difficulty::Normal}).song.gainDb;
        EXPECT_FLOAT_EQ(gain, LoudnessGainDb(audio));
        // Both limits hold at once and the tighter one decides. A song at -30 LUFS with a true
        // peak of -12 dBTP could take 16 dB for loudness but only 11 dB for its peak, so 11 is the
        // most it may get. The 0.01 allows for rounding.
        EXPECT_LE(audio.truePeakDb + gain, -1 + 0.01) << scale;
        EXPECT_LE(audio.loudnessLufs + gain, -14 + 0.01) << scale;
        gains.push_back(gain);
    }
    // The two scales differ by a factor of nine, about 19 dB. Clamping and the peak limit can
    // narrow that, so the test asks for a gap of more than 10 dB.
    EXPECT_GT(gains[0], gains[1] + 10) << "the quiet song is lifted against the loud one";
    ASSERT_EQ(library_.Songs().size(), 2U);
    EXPECT_FLOAT_EQ(library_.Songs()[0].gainDb, gains[0]);
    // The game's entry carries it to playback.
    DataSong catalogue;
    AppendUserSongs(catalogue, library_);
    ASSERT_EQ(catalogue.songs.size(), 2U);
    EXPECT_FLOAT_EQ(catalogue.songs[0].gainDb, gains[0]);
    EXPECT_FLOAT_EQ(catalogue.songs[1].gainDb, gains[1]);
}

// Joins the fixture's sources and library with a format parameter, so the test below runs once for
// each case with a fresh folder.
class UserLibraryFormats : public UserLibraryTest, public ::testing::WithParamInterface<FormatCase> {};

// Each format is stored in the form the game streams and plays for the source's whole length.
TEST_P(UserLibraryFormats, ImportsStoresInTheRightFormAndPlays) {
    const FormatCase& format = GetParam();
    const std::filesystem::path file = folder_ / format.file;
    ASSERT_TRUE(WriteSong(file, ShortSong(120, 6), format.format));
    // libsndfile expects the format field to be zero when a file is opened for reading, hence the
    // braces.
    SF_INFO info{};
    SNDFILE* source = sf_open(file.c_str(), SFM_READ, &info);
    ASSERT_NE(source, nullptr);
    sf_close(source);
    // The length comes from the written file, not from the 6 seconds asked for, because a lossy
    // encoder may pad the sound. The cast keeps the division from dropping the fraction.
    const double sourceSeconds = static_cast<double>(info.frames) / info.samplerate;

    const ImportResult result = library_.Import({file, "", Difficulty::Normal});
    const std::string& id = result.song.id;
    EXPECT_EQ(result.audio, library_.folder() / (id + format.storedExtension));
    // AudioPath gets just the id, so it has to work out by itself which extension the song was
    // stored with.
    EXPECT_EQ(library_.AudioPath(id), result.audio);
    EXPECT_EQ(Files(), SongFiles(id, format.storedExtension));
    std::string original;
    std::string stored;
    ASSERT_TRUE(engine::ReadFile(file, original));
    ASSERT_TRUE(engine::ReadFile(result.audio, stored));
    // Formats kept as they are must match the source byte for byte, and converted ones must
    // differ.
    EXPECT_EQ(stored == original, format.keptAsIs);

    DataSong catalogue;
    AppendUserSongs(catalogue, library_);
    ASSERT_EQ(catalogue.songs.size(), 1U);
    const auto& clip = catalogue.songs[0].audioClip;
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->frames, info.frames);
    EXPECT_NEAR(catalogue.songs[0].seconds, sourceSeconds, 1e-3);

    engine::HeadlessAudioBackend headless;
    const engine::AudioVoiceId voice = headless.CreateVoice();
    headless.SetClip(voice, clip);
    headless.Play(voice);
    // Stops 0.05 seconds before the end, where the voice must still play. The next step of 0.1
    // goes 0.05 past it: for a 6 second song the two checks fall at 5.95 and 6.05.
    headless.Advance(sourceSeconds - 0.05);
    EXPECT_TRUE(headless.IsPlaying(voice));
    headless.Advance(0.1);
    EXPECT_FALSE(headless.IsPlaying(voice)) << "played out at the source's length";

    // The device backend's decoder reads the stored file from its start.
    std::string error;
    const auto stream = engine::AudioStream::Open(clip->streamFile, &error);
    ASSERT_NE(stream, nullptr) << error;
    // The buffer holds 4096 samples, two channels for each of 2048 frames, and Read counts in
    // frames. Four full reads make 8192 frames, well inside the song, so a short read would mean a
    // decoding fault and not the end.
    std::vector<std::int16_t> piece(2 * 2048);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(stream->Read(piece), 2048);
    EXPECT_FALSE(stream->damaged());
}

// The last two values are the stored extension and whether the bytes are kept. WAV and AIFF are
// converted to FLAC, while FLAC, Ogg Vorbis and MP3 stay as they came.
INSTANTIATE_TEST_SUITE_P(Formats, UserLibraryFormats,
                         ::testing::Values(FormatCase{"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, ".flac", false},
                                           FormatCase{"a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, ".flac", false},
                                           FormatCase{"a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, ".flac", true},
                                           FormatCase{"a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, ".ogg", true},
                                           FormatCase{"a.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, ".mp3",
                                                      true}),
                         FormatCaseName);

// libsndfile finds the MP3 behind a foreign header; the game's stream decoder would not.
TEST_F(UserLibraryTest, AnOriginalTheStreamDecodersRefuseIsStoredAsFlac) {
    const std::filesystem::path mp3 = folder_ / "plain.mp3";
    ASSERT_TRUE(WriteSong(mp3, ShortSong(120, 6), SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III));
    std::string bytes;
    ASSERT_TRUE(engine::ReadFile(mp3, bytes));
    const std::filesystem::path prefixed = folder_ / "prefixed.mp3";
    ASSERT_TRUE(engine::WriteFileAtomic(prefixed, "JUNKJUNKJUNK" + bytes));
    // This checks the test's own premise. If the stream decoder accepted the prefixed file,
    // storing it as FLAC would no longer be called for and the checks below would prove nothing.
    ASSERT_EQ(engine::AudioStream::Open(prefixed), nullptr);

    const ImportResult result = library_.Import({prefixed, "", Difficulty::Normal});
    EXPECT_EQ(result.audio.extension(), ".flac");
    const auto stream = engine::AudioStream::Open(result.audio);
    ASSERT_NE(stream, nullptr);
    // One percent of the length is allowed, as MP3 works in whole frames and may add a little
    // silence.
    EXPECT_NEAR(static_cast<double>(stream->frames()) / stream->frequency(), 6.0, 0.06);
}

// Libraries written before kept every song as <id>.ogg, converted from whatever came in.
TEST_F(UserLibraryTest, AnOlderLibraryOfOggFilesLoadsAndARenewedImportReplacesTheOldForm) {
    // The old files are made by hand but carry the id of song_, so importing song_ further down
    // meets them as the same song.
    const std::string id = ContentId(song_);
    ASSERT_TRUE(engine::CreateDirectories(library_.folder()));
    ASSERT_TRUE(WriteSong(library_.folder() / (id + ".ogg"), ShortSong(120, 20), SF_FORMAT_OGG | SF_FORMAT_VORBIS));
    // Five beat times separated by number signs, in step with the count of 5 in the catalogue
    // entry below.
    ASSERT_TRUE(engine::WriteFileAtomic(library_.BeatTextPath(id), "1.0#2.0#3.0#4.0#5.0\n"));
    ASSERT_TRUE(engine::WriteFileAtomic(library_.folder() / "catalogue.json",
                                        R"({"songs":[{"id":")" + id +
                                            R"(","s_Name":"Old","difficulty":"Normal","distanceBeat":0.6,"bpm":120,)"
                                            R"("seconds":20,"beats":5,"source":"Night Drive.wav"}]})"));
    // The old .ogg form is found although a new import of this WAV would be stored as .flac.
    EXPECT_EQ(library_.AudioPath(id), library_.folder() / (id + ".ogg"));
    DataSong catalogue;
    AppendUserSongs(catalogue, library_);
    ASSERT_EQ(catalogue.songs.size(), 1U);
    EXPECT_EQ(catalogue.songs[0].s_Name, "Old");
    ASSERT_NE(catalogue.songs[0].audioClip, nullptr);
    EXPECT_NEAR(catalogue.songs[0].audioClip->length(), 20, 0.01);

    const ImportResult again = library_.Import({song_, "", Difficulty::Normal});
    EXPECT_TRUE(again.replaced);
    // The listing has no .ogg any more. If the old form stayed beside the new one, the id would
    // have two audio files.
    EXPECT_EQ(Files(), SongFiles(id, ".flac"));
    EXPECT_TRUE(library_.Remove(id));
    EXPECT_EQ(Files(), std::vector<std::string>{"catalogue.json"});
}

// Libraries from before side records get one for each song at their next save.
TEST_F(UserLibraryTest, AnOlderLibraryWithoutSideRecordsGainsThemAndSurvivesALaterDamage) {
    const std::string id = ContentId(song_);
    ASSERT_TRUE(engine::CreateDirectories(library_.folder()));
    ASSERT_TRUE(WriteSong(library_.folder() / (id + ".ogg"), ShortSong(120, 20), SF_FORMAT_OGG | SF_FORMAT_VORBIS));
    ASSERT_TRUE(engine::WriteFileAtomic(library_.BeatTextPath(id), "1.0#2.0#3.0#4.0#5.0\n"));
    ASSERT_TRUE(engine::WriteFileAtomic(library_.folder() / "catalogue.json",
                                        R"({"songs":[{"id":")" + id +
                                            R"(","s_Name":"Old","difficulty":"Normal","distanceBeat":0.6,"bpm":120,)"
                                            R"("seconds":20,"beats":5,"source":"Night Drive.wav"}]})"));
    (void)library_.Import({other_, "", Difficulty::Normal});
    // The import above was of another song, yet saving the catalogue also wrote the record this
    // older entry lacked. The rebuild below depends on it.
    EXPECT_TRUE(engine::FileExists(library_.RecordPath(id)));
    ASSERT_TRUE(engine::WriteFileAtomic(library_.folder() / "catalogue.json", "not json"));
    engine::LogCapture log;
    const std::vector<UserSong> songs = library_.Songs();
    ASSERT_EQ(songs.size(), 2U);
    // The entry may stand in either place, as this test does not fix the order after a rebuild.
    EXPECT_EQ(songs[0].s_Name == "Old" || songs[1].s_Name == "Old", true);
}

TEST(UserCatalogueTest, RejectsEntriesThatCouldNotBeTheImportersOwn) {
    // Wraps one or more entries in a catalogue and returns the error text, or "accepted" if
    // reading succeeds. Tests can then compare the exact message, which names the key and the
    // entry's index.
    const auto error = [](const std::string& song) -> std::string {
        try {
            (void)ReadUserCatalogue("{\"songs\":[" + song + "]}", "user.json");
        } catch (const engine::JsonError& e) {
            return e.what();
        }
        return "accepted";
    };
    // Written without its braces so that it can be used once as a valid entry and twice as a
    // duplicate.
    const std::string good =
        R"("id":"0123456789abcdef","s_Name":"A","difficulty":"Easy","distanceBeat":0.7,"bpm":120,"seconds":60,"beats":80)";
    EXPECT_EQ(error("{" + good + "}"), "accepted");
    // The id becomes part of file names in the library folder, so anything but 16 hex digits is
    // refused, path separators included.
    EXPECT_EQ(error(R"({"id":"../../etc/passwd"})"),
              "user.json: key \"songs[0].id\": \"../../etc/passwd\" is not a content id (16 hex digits)");
    EXPECT_EQ(error("{" + good + "},{" + good + "}"),
              "user.json: key \"songs[1].id\": \"0123456789abcdef\" comes twice");
    EXPECT_EQ(error(R"({"id":"0123456789abcdef","difficulty":"Insane"})"),
              "user.json: key \"songs[0].difficulty\": unknown difficulty \"Insane\"");
    EXPECT_EQ(error(R"({"id":"0123456789abcdef","distanceBeat":-1})"),
              "user.json: key \"songs[0].distanceBeat\": must lie between 0 and 60 seconds");
    // Capital hex digits are refused too, which leaves one spelling for each id.
    EXPECT_EQ(error(R"({"id":"0123456789ABCDEF"})").find("is not a content id") != std::string::npos, true);
    EXPECT_EQ(error(R"({"id":7})"), "user.json: key \"songs[0].id\": expected a text, found number");

    UserCatalogue catalogue = ReadUserCatalogue("{\"songs\":[{" + good + "}]}", "user.json");
    // What the writer produces must be readable by the reader, so a saved catalogue passes the
    // same checks.
    EXPECT_EQ(ReadUserCatalogue(WriteUserCatalogue(catalogue), "again").songs[0].s_Name, "A");
}

TEST_F(UserLibraryTest, ImportedSongsFollowTheBuiltInOnesAndKeepTheirProgressUnderTheirId) {
    const std::string first = library_.Import({song_, "First", Difficulty::Normal}).song.id;
    const std::string second = library_.Import({other_, "Second", Difficulty::Normal}).song.id;
    DataSong catalogue;
    // Two blank songs stand in for the built-in ones and take positions 0 and 1, so the imported
    // ones land at 2 and 3.
    catalogue.songs.resize(2);
    AppendUserSongs(catalogue, library_);
    ASSERT_EQ(catalogue.songs.size(), 4U);
    const Song& song = catalogue.songs[2];
    // The numeric id is the position in the combined list and changes when songs are removed;
    // importId is the lasting one.
    EXPECT_EQ(song.id, 2);
    EXPECT_EQ(song.s_Name, "First");
    EXPECT_EQ(song.importId, first);
    EXPECT_EQ(song.typeSong, TypeSong::Default);
    ASSERT_NE(song.audioClip, nullptr);
    EXPECT_NEAR(song.audioClip->length(), 20, 0.01);
    EXPECT_TRUE(ParseBeatMap(song.s_TimeBeat, song.distanceBeat).ok());
    EXPECT_EQ(catalogue.songs[3].importId, second);

    // Progress: built-in songs by number, imported ones by id, so removing the first imported
    // song leaves the second one's score where it was.
    ASSERT_TRUE(engine::PlayerPrefs::Bind(folder_ / "prefs.db"));
    engine::FrameLoop::Reset();
    engine::GameObject& holder = engine::GameObject::Create("SoundManager");
    auto& sound = holder.AddComponent<SoundManager>();
    // The progress controller is called with bare song numbers. The sound manager's song list is
    // what ties a number to an import id, so it must be in place before the calls below.
    SoundManager::SetInstance(&sound);
    sound.dataSong = std::make_shared<const DataSong>(catalogue);
    PlayerProgressController::setHigScoreMusic(1, 10);
    PlayerProgressController::setHigScoreMusic(3, 30);
    PlayerProgressController::setRankMusic(3, 2);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("HigScore1"), 10);
    // Song number 3 is the second import, so its score is filed under its content id. The check
    // after it makes sure that nothing was saved under the number as well.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("HigScoreuser-" + second), 30);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("HigScore3"));

    ASSERT_TRUE(library_.Remove(first));
    DataSong after;
    after.songs.resize(2);
    AppendUserSongs(after, library_);
    ASSERT_EQ(after.songs.size(), 3U);
    // The sound manager holds a constant copy of the list, so the shorter list has to be set anew
    // after the removal.
    sound.dataSong = std::make_shared<const DataSong>(after);
    // The second import has moved from position 3 to 2 and still has its score of 30 and its rank
    // of 2, while the built-in song keeps its 10.
    EXPECT_EQ(PlayerProgressController::getHigScoreMusic(2), 30);
    EXPECT_EQ(PlayerProgressController::getRankMusic(2), 2);
    EXPECT_EQ(PlayerProgressController::getHigScoreMusic(1), 10);

    // An entry whose files went missing is left out with a warning.
    ASSERT_TRUE(engine::DeleteFile(library_.BeatTextPath(second)));
    engine::LogCapture log;
    DataSong without;
    AppendUserSongs(without, library_);
    // The list started empty and stays so: the faulty entry is skipped with one warning instead of
    // an exception that would stop the loading.
    EXPECT_TRUE(without.songs.empty());
    ASSERT_EQ(log.Lines().size(), 1U);
    EXPECT_NE(log.Lines()[0].text.find("imported song \"Second\" (" + second + "): "), std::string::npos)
        << log.Lines()[0].text;
    // The static instance points at a component made in this test, so it is cleared before the
    // frame loop is reset and cannot carry over into the next test.
    SoundManager::SetInstance(nullptr);
    engine::FrameLoop::Reset();
    engine::PlayerPrefs::Reset();
}

#ifdef STARHOP_CONTENT_TOOL
// Runs the real program as a separate process, on a data folder of its own, and judges it by exit
// status and printed text. The test is built only when the build defines the tool's path.
TEST_F(UserLibraryTest, TheToolImportsListsAndRemoves) {
    const std::string tool = STARHOP_CONTENT_TOOL;
    const std::string data = (folder_ / "tool-data").string();
    const std::string out = (folder_ / "out.txt").string();
    // Paths are put in single quotes because the shell would split names with spaces, such as the
    // source song's. Both output streams go to one file, which each run overwrites, so it must be
    // read before the next run.
    const auto run = [&](const std::string& arguments) {
        return std::system((tool + " --data-dir '" + data + "' " + arguments + " > '" + out + "' 2>&1").c_str());
    };
    ASSERT_EQ(run("import '" + song_.string() + "' --name 'My Song' --difficulty Easy"), 0);
    std::string text;
    ASSERT_TRUE(engine::ReadFile(out, text));
    const std::string id = ContentId(song_);
    EXPECT_NE(text.find("imported: \"My Song\" (id " + id + ", Easy)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("tempo: 120"), std::string::npos) << text;
    EXPECT_NE(text.find("length: 0:20.0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("stored: " + data + "/imported/" + id + ".flac\n"), std::string::npos) << text;
    ASSERT_EQ(run("imported"), 0);
    ASSERT_TRUE(engine::ReadFile(out, text));
    EXPECT_NE(text.find(id + "  Easy  "), std::string::npos) << text;
    // --json, and the data folder named after the subcommand, as people type it.
    ASSERT_EQ(std::system((tool + " imported --json --data-dir '" + data + "' > '" + out + "' 2>&1").c_str()), 0);
    ASSERT_TRUE(engine::ReadFile(out, text));
    // Errors and warnings share the output file, so parsing succeeds only if the tool printed pure
    // JSON and nothing around it.
    const nlohmann::json songs = nlohmann::json::parse(text);
    ASSERT_EQ(songs.size(), 1U) << text;
    EXPECT_EQ(songs[0].at("id"), id);
    EXPECT_EQ(songs[0].at("name"), "My Song");
    EXPECT_EQ(songs[0].at("difficulty"), "Easy");
    // The options come before the file name this time, and the song is already stored, so the tool
    // must report it as replaced.
    ASSERT_EQ(run("import --json --name 'My Song' --difficulty Easy '" + song_.string() + "'"), 0);
    ASSERT_TRUE(engine::ReadFile(out, text));
    const nlohmann::json again = nlohmann::json::parse(text);
    EXPECT_EQ(again.at("id"), id);
    EXPECT_EQ(again.at("replaced"), true);
    EXPECT_EQ(again.at("audio"), data + "/imported/" + id + ".flac");
    // A damaged catalogue: the song is still listed, and the person is told what happened.
    ASSERT_TRUE(engine::WriteFileAtomic(data + "/imported/catalogue.json", "{ broken"));
    ASSERT_EQ(run("imported"), 0);
    ASSERT_TRUE(engine::ReadFile(out, text));
    // The exit status is still 0 and the song is still listed, since the list is rebuilt from the
    // song's own record; the damage shows as a warning beside it.
    EXPECT_NE(text.find(id + "  Easy  "), std::string::npos) << text;
    EXPECT_NE(text.find("starhop-content: warning: imported songs: the catalogue is damaged"), std::string::npos)
        << text;
    // Removing an id that is not stored is a failure for the tool, where the library's Remove
    // would just return false.
    EXPECT_NE(run("remove 0000000000000000"), 0);
    ASSERT_EQ(run("remove " + id), 0);
    EXPECT_NE(run("import '" + (folder_ / "missing.ogg").string() + "'"), 0);
    ASSERT_TRUE(engine::ReadFile(out, text));
    // The whole output is compared, so a missing file must give this one line and no further text.
    EXPECT_EQ(text, "starhop-content: " + (folder_ / "missing.ogg").string() + ": no such file\n");
}
#endif

}  // namespace
}  // namespace starhop
