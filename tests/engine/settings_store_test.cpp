/*
 * Exercises a key-value settings store kept in an SQLite file, from plain round trips to killed
 * processes, damaged files and disks that refuse writes. Tests mostly write through one store and
 * check through a second one opened on the same file, because the writing store also answers from
 * memory and so proves nothing about the disk. Direct writes return whether the change reached the
 * file, writes behind return once it is queued, and refused changes stay readable while the store
 * retries them on its own thread. The last test covers the process-wide wrapper that opens such a
 * store on first use.
 */
#include "engine/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/player_prefs.h"
#include "tests/support/faulty_sqlite_vfs.h"
#include "tests/support/temp_folder.h"

namespace {

using engine::SettingsStore;
using engine::testing::FaultySqliteVfs;
using engine::testing::TempFolder;

// GoogleTest builds a new fixture for each test, so each starts with its own folder object and no
// settings file in it.
class SettingsStoreTest : public ::testing::Test {
protected:
    TempFolder folder;
    // Has to stay below folder: members are initialised in declaration order and this path is
    // built from it.
    std::filesystem::path file = folder / "settings.db";
};

// The first store lives in an inner scope so that it is closed before the second opens; what the
// second reads can then only come from the file.
TEST_F(SettingsStoreTest, ValuesSurviveReopenAndMissingKeysGiveDefaults) {
    {
        SettingsStore store;
        ASSERT_TRUE(store.Open(file));
        EXPECT_TRUE(store.SetInt("score", 42));
        EXPECT_TRUE(store.SetFloat("total_time", 12.5F));
        EXPECT_TRUE(store.SetString("name", "Runner \xC3\xA9"));
        EXPECT_TRUE(store.SetInt("gone", 1));
        EXPECT_TRUE(store.DeleteKey("gone"));
        EXPECT_TRUE(store.DeleteKey("never there"));
    }
    SettingsStore store;
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("score"), 42);
    EXPECT_FLOAT_EQ(store.GetFloat("total_time"), 12.5F);
    EXPECT_EQ(store.GetString("name"), "Runner \xC3\xA9");
    EXPECT_FALSE(store.HasKey("gone"));
    EXPECT_EQ(store.GetInt("missing"), 0);
    EXPECT_EQ(store.GetInt("missing", 7), 7);
    EXPECT_EQ(store.GetString("missing"), "");
    EXPECT_EQ(store.GetString("missing", "fallback"), "fallback");

    EXPECT_TRUE(store.DeleteAll());
    EXPECT_FALSE(store.HasKey("score"));
    SettingsStore reopened;
    ASSERT_TRUE(reopened.Open(file));
    EXPECT_FALSE(reopened.HasKey("score"));
    EXPECT_FALSE(reopened.HasKey("name"));
}

// A key has one slot, and a set replaces both value and kind. Reads of another kind do not
// convert: they return the caller's default, which is why those checks pass a default that differs
// from the stored value.
TEST_F(SettingsStoreTest, AKeyHoldsOneValueAndOtherKindsReadAsTheDefault) {
    SettingsStore store;
    ASSERT_TRUE(store.Open(file));
    ASSERT_TRUE(store.SetInt("k", 3));
    ASSERT_TRUE(store.SetFloat("k", 1.5F));  // replaces the integer
    EXPECT_EQ(store.GetInt("k", -1), -1);
    EXPECT_FLOAT_EQ(store.GetFloat("k"), 1.5F);
    EXPECT_EQ(store.GetString("k", "d"), "d");
    ASSERT_TRUE(store.SetString("k", "12"));
    EXPECT_EQ(store.GetInt("k", -1), -1);
    EXPECT_FLOAT_EQ(store.GetFloat("k", -2.0F), -2.0F);
    ASSERT_TRUE(store.SetInt("k", -5));
    EXPECT_FLOAT_EQ(store.GetFloat("k", 9.0F), 9.0F);

    SettingsStore reopened;  // the kind survives on disk too
    ASSERT_TRUE(reopened.Open(file));
    EXPECT_EQ(reopened.GetInt("k"), -5);
    EXPECT_EQ(reopened.GetString("k", "d"), "d");
}

TEST_F(SettingsStoreTest, ExtremeValuesAndHostileKeysRoundTrip) {
    // Pasted into an SQL string, this key would end the statement and drop the table; it comes
    // back intact only if keys are bound as parameters or escaped.
    const std::string hostile = "x'); DROP TABLE settings; --";
    {
        SettingsStore store;
        ASSERT_TRUE(store.Open(file));
        ASSERT_TRUE(store.SetInt("min", std::numeric_limits<int>::min()));
        ASSERT_TRUE(store.SetInt("max", std::numeric_limits<int>::max()));
        ASSERT_TRUE(store.SetFloat("tiny", std::numeric_limits<float>::denorm_min()));
        // The length of 10 (3 + 1 + 6 characters) is given because building the string from the
        // bare literal would stop at the zero byte and keep just "nul".
        ASSERT_TRUE(store.SetString(hostile, std::string("nul\0inside", 10)));
        ASSERT_TRUE(store.SetString("", "empty key"));
        engine::LogCapture capture;
        EXPECT_FALSE(store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN()));
        EXPECT_FALSE(capture.Lines().empty());
    }
    SettingsStore store;
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(store.GetInt("max"), std::numeric_limits<int>::max());
    // Compared exactly: EXPECT_FLOAT_EQ allows 4 units in the last place, and the smallest
    // denormal is one unit from zero, so a value flushed to 0 would pass.
    EXPECT_EQ(store.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(store.GetString(hostile), std::string("nul\0inside", 10));
    EXPECT_EQ(store.GetString(""), "empty key");
    EXPECT_FALSE(store.HasKey("nan"));
}

TEST_F(SettingsStoreTest, AWriteBehindDoesNotWaitForTheDisk) {
    SettingsStore store;
    ASSERT_TRUE(store.Open(file));
    ASSERT_TRUE(store.SetInt("steps", 1));
    // Another connection holds the file: a direct write would wait for it and fail.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    // An exclusive transaction keeps other connections from writing until the COMMIT below, so
    // what the store accepts in between cannot be on disk yet.
    ASSERT_EQ(sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_TRUE(store.SetIntBehind("steps", 2));
    EXPECT_TRUE(store.SetFloatBehind("time", 1.5F));
    EXPECT_EQ(store.GetInt("steps"), 2) << "read at once";
    EXPECT_FLOAT_EQ(store.GetFloat("time"), 1.5F);
    ASSERT_EQ(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);

    // Comes after the COMMIT, since the queue cannot drain while the lock is held. Without the
    // wait the reader could open the file before the store's thread has written to it.
    store.WaitForWritesBehind();
    SettingsStore reader;
    ASSERT_TRUE(reader.Open(file));
    EXPECT_EQ(reader.GetInt("steps"), 2);
    EXPECT_FLOAT_EQ(reader.GetFloat("time"), 1.5F);
    ASSERT_TRUE(store.SetInt("steps", 3)) << "a direct write after writes behind keeps the order";
    store.Close();
    // Calling Open again on the open reader makes it load the file afresh; it still held 2 from
    // the first load. With the store closed, nothing is left to change the file, so a stale 2
    // landing after the 3 would show here.
    ASSERT_TRUE(reader.Open(file));
    EXPECT_EQ(reader.GetInt("steps"), 3);
}

TEST_F(SettingsStoreTest, AnotherProcessSeesWhatTheFirstWrote) {
    // The fork comes before this test opens a store, because an SQLite connection must not be
    // carried across a fork.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SettingsStore store;
        // The child leaves through _exit without destroying the store, so the values must be in
        // the file when each set returns. _exit also keeps the copied test process from running
        // the fixture's destructors and exit handlers.
        const bool ok = store.Open(file) && store.SetInt("landau", 1) && store.SetString("typeSong3", "Ad");
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    SettingsStore store;
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("landau"), 1);
    EXPECT_EQ(store.GetString("typeSong3"), "Ad");
}

TEST_F(SettingsStoreTest, AChildKilledWhileWritingLosesNoCompletedWrite) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        SettingsStore store;
        if (!store.Open(file)) ::_exit(1);
        // Runs until it is killed. A round reports its number only after both sets have returned
        // true, so any number the parent reads stands for writes the store has declared complete.
        for (int i = 0;; ++i) {
            if (!store.SetInt("k" + std::to_string(i), i) || !store.SetString("last", std::to_string(i))) ::_exit(1);
            if (::write(pipeFds[1], &i, sizeof i) != sizeof i) ::_exit(1);
        }
    }
    ::close(pipeFds[1]);
    // -1 means no round reported. With the parent's own copy of the write end closed, read returns
    // 0 once the child is dead; otherwise the loop that drains the pipe after the kill would wait
    // for ever.
    int reported = -1;
    int value = 0;
    while (reported < 40 && ::read(pipeFds[0], &value, sizeof value) == sizeof value) reported = value;
    ::kill(child, SIGKILL);
    while (::read(pipeFds[0], &value, sizeof value) == sizeof value) reported = value;
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own: status " << status;
    ASSERT_GE(reported, 40);

    engine::LogCapture capture;
    SettingsStore store;
    ASSERT_TRUE(store.Open(file));
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(capture.Lines().empty()) << capture.Texts().front();
    for (int i = 0; i <= reported; ++i) ASSERT_EQ(store.GetInt("k" + std::to_string(i), -1), i) << i;
    // May run ahead of the report: a child killed after storing "58" but before writing 58 to the
    // pipe leaves reported at 57. Hence at least, not equal.
    EXPECT_GE(std::stoi(store.GetString("last", "-1")), reported);
}

// The name becomes the test's suffix; keepSqliteHeader chooses between a real store with ruined
// pages and plain text.
struct DamagedFile {
    const char* name;
    bool keepSqliteHeader;
};

class DamagedStoreTest : public SettingsStoreTest, public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(DamagedStoreTest, IsReportedMovedAsideAndReplacedByAFreshStore) {
    std::string damaged;
    if (GetParam().keepSqliteHeader) {
        {
            SettingsStore store;
            ASSERT_TRUE(store.Open(file));
            for (int i = 0; i < 300; ++i)
                ASSERT_TRUE(store.SetString("key" + std::to_string(i), std::string(200, 'v')));
        }
        ASSERT_TRUE(engine::ReadFile(file, damaged));
        // Keep the first page (header and schema) and scribble over the table's pages.
        ASSERT_GT(damaged.size(), 8192u);
        for (std::size_t i = 4096; i < damaged.size(); ++i) damaged[i] = static_cast<char>(i * 7);
        // A write-ahead log left beside the file could be replayed over the scribbled pages and
        // repair them. remove does not fail when the file is already gone.
        std::filesystem::remove(std::filesystem::path(file.string() + "-wal"));
        std::filesystem::remove(std::filesystem::path(file.string() + "-shm"));
    } else {
        damaged = "this is not a settings store at all, just some text in its place\n";
        damaged += std::string(5000, 'x');
    }
    ASSERT_TRUE(engine::WriteFileAtomic(file, damaged));

    engine::LogCapture capture;
    SettingsStore store;
    ASSERT_TRUE(store.Open(file));
    const auto errors = capture.Lines();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front().severity, engine::LogSeverity::Error);
    EXPECT_NE(errors.front().text.find(file.string()), std::string::npos) << errors.front().text;

    const std::filesystem::path aside = file.string() + ".corrupt-1";
    std::string moved;
    ASSERT_TRUE(engine::ReadFile(aside, moved));
    EXPECT_EQ(moved, damaged);
    EXPECT_FALSE(store.HasKey("key1"));
    EXPECT_TRUE(store.SetInt("fresh", 1));
    SettingsStore reopened;
    ASSERT_TRUE(reopened.Open(file));
    EXPECT_EQ(reopened.GetInt("fresh"), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedStoreTest,
                         ::testing::Values(DamagedFile{"NotADatabase", false}, DamagedFile{"DamagedPages", true}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(SettingsStoreTest, ASecondDamagedFileTakesTheNextFreeName) {
    for (int round = 1; round <= 2; ++round) {
        // Round 1 fills the file with 'b' and round 2 with 'c', over the fresh store that round 1
        // left, so each moved file can be told by its first byte.
        ASSERT_TRUE(engine::WriteFileAtomic(file, std::string(4096, static_cast<char>('a' + round))));
        SettingsStore store;
        ASSERT_TRUE(store.Open(file));
    }
    std::string first;
    std::string second;
    ASSERT_TRUE(engine::ReadFile(file.string() + ".corrupt-1", first));
    ASSERT_TRUE(engine::ReadFile(file.string() + ".corrupt-2", second));
    EXPECT_EQ(first[0], 'b');
    EXPECT_EQ(second[0], 'c');
}

TEST_F(SettingsStoreTest, AnUnreachablePathFailsClearlyAndMovesNothing) {
    // A regular file in the place of a parent folder makes the path impossible for any user, while
    // taking away permissions would not stop root.
    const std::filesystem::path blocker = folder / "blocker";
    ASSERT_TRUE(engine::WriteFileAtomic(blocker, "a file where a folder should be"));
    engine::LogCapture capture;
    SettingsStore store;
    std::string error;
    EXPECT_FALSE(store.Open(blocker / "settings.db", &error));
    EXPECT_FALSE(store.IsOpen());
    EXPECT_NE(error.find((blocker / "settings.db").string()), std::string::npos) << error;
    EXPECT_TRUE(capture.Contains(error));
    EXPECT_TRUE(engine::FileExists(blocker));
    EXPECT_FALSE(store.SetInt("k", 1)) << "not on disk";
    EXPECT_EQ(store.GetInt("k", 4), 1) << "but kept for the game to read";
    EXPECT_TRUE(store.HasUnsavedChanges());
}

int LinesWith(const engine::LogCapture& capture, std::string_view piece) {
    int count = 0;
    for (const std::string& text : capture.Texts()) count += text.find(piece) != std::string::npos ? 1 : 0;
    return count;
}

// Waits (bounded) for the store's thread to land what it holds.
bool Saved(const SettingsStore& store) {
    for (int i = 0; i < 500 && store.HasUnsavedChanges(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Asked again rather than judged by the loop count, so a save during the last sleep still
    // counts as success.
    return !store.HasUnsavedChanges();
}

// A store opened on a disk that fails when told to, trying again every 20 ms.
class StoreOnFaultyDisk : public SettingsStoreTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(store.Open(file));
        store.SetRetryInterval(std::chrono::milliseconds(20));
    }
    FaultySqliteVfs disk;  // outlives the store
    SettingsStore store;
};

TEST_F(StoreOnFaultyDisk, ADiskThatFillsUpKeepsEveryChangeInMemoryAndSavesItWhenThereIsRoomAgain) {
    ASSERT_TRUE(store.SetInt("musicplay", 1));
    ASSERT_TRUE(store.SetString("gone", "soon"));
    ASSERT_TRUE(store.SetInt("old", 9));

    engine::LogCapture capture;
    disk.SetMode(FaultySqliteVfs::Mode::Full);
    // Direct writes report false because the disk refused them, yet the value read afterwards is
    // the new one; the writes behind report true since they are only queued.
    EXPECT_FALSE(store.SetInt("musicplay", 3));
    EXPECT_FALSE(store.SetString("typeSong3", "Default"));
    EXPECT_FALSE(store.DeleteKey("gone"));
    EXPECT_TRUE(store.SetIntBehind("steps", 12));
    EXPECT_TRUE(store.SetFloatBehind("play_time", 4.5F));
    store.WaitForWritesBehind();  // refused changes wait for their retry, they do not block
    EXPECT_EQ(store.GetInt("musicplay"), 3);
    EXPECT_EQ(store.GetString("typeSong3"), "Default");
    EXPECT_FALSE(store.HasKey("gone"));
    EXPECT_EQ(store.GetInt("steps"), 12);
    EXPECT_TRUE(store.HasUnsavedChanges());
    EXPECT_GT(disk.RefusedWrites(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a few retries, all refused
    EXPECT_FALSE(store.SetString("typeSong3", "Ad")) << "the newest value wins";
    EXPECT_EQ(LinesWith(capture, "keeping changes in memory"), 1) << "one error line, not one a write or a retry";

    // Nothing is written after this point until Saved returns; the store's own retry has to notice
    // that the disk works again.
    disk.SetMode(FaultySqliteVfs::Mode::Healthy);
    ASSERT_TRUE(Saved(store));
    EXPECT_EQ(LinesWith(capture, "saved again"), 1);
    EXPECT_TRUE(store.SetInt("after", 1)) << "written through again";

    SettingsStore reader;
    ASSERT_TRUE(reader.Open(file));
    EXPECT_EQ(reader.GetInt("musicplay"), 3);
    EXPECT_EQ(reader.GetString("typeSong3"), "Ad");
    EXPECT_FALSE(reader.HasKey("gone"));
    EXPECT_EQ(reader.GetInt("steps"), 12);
    EXPECT_FLOAT_EQ(reader.GetFloat("play_time"), 4.5F);
    EXPECT_EQ(reader.GetInt("old"), 9);
    EXPECT_EQ(reader.GetInt("after"), 1);
}

TEST_F(StoreOnFaultyDisk, ADeletionOfEveryKeyWhileTheDiskIsFullLandsBeforeTheChangesAfterIt) {
    ASSERT_TRUE(store.SetInt("a", 1));
    disk.SetMode(FaultySqliteVfs::Mode::Full);
    EXPECT_FALSE(store.SetInt("b", 2));
    // The order matters twice: b was pending before the deletion and must not come back, c came
    // after it and must not be swept away.
    EXPECT_FALSE(store.DeleteAll());
    EXPECT_FALSE(store.SetInt("c", 3));
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("b"));
    disk.SetMode(FaultySqliteVfs::Mode::Healthy);
    ASSERT_TRUE(Saved(store));
    SettingsStore reader;
    ASSERT_TRUE(reader.Open(file));
    EXPECT_FALSE(reader.HasKey("a"));
    EXPECT_FALSE(reader.HasKey("b"));
    EXPECT_EQ(reader.GetInt("c"), 3);
}

TEST_F(SettingsStoreTest, AReadOnlyFolderStillShowsTheStoredProgressAndSavesOnceItCanWrite) {
    {
        SettingsStore store;
        ASSERT_TRUE(store.Open(file));
        ASSERT_TRUE(store.SetInt("firtApp", 1));
        ASSERT_TRUE(store.SetInt("HigScore2", 140));
    }
    // Created after the first store has closed and before the second opens, so only the second
    // meets the read-only disk; declared ahead of it so that it is destroyed later.
    FaultySqliteVfs disk;
    disk.SetMode(FaultySqliteVfs::Mode::ReadOnly);
    engine::LogCapture capture;
    SettingsStore store;
    std::string error;
    // False means that changes cannot be saved, not that nothing was read: the stored values are
    // loaded all the same.
    EXPECT_FALSE(store.Open(file, &error));
    EXPECT_NE(error.find("kept in memory"), std::string::npos) << error;
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(store.GetInt("firtApp"), 1) << "not a first launch again";
    EXPECT_EQ(store.GetInt("HigScore2"), 140);
    store.SetRetryInterval(std::chrono::milliseconds(20));
    EXPECT_FALSE(store.SetInt("musicplay", 5));
    EXPECT_FALSE(store.SetString("typeSong5", "Default"));
    EXPECT_EQ(store.GetInt("musicplay"), 5);
    EXPECT_EQ(store.GetString("typeSong5"), "Default");
    EXPECT_TRUE(store.HasUnsavedChanges());
    EXPECT_TRUE(engine::FileExists(file)) << "nothing moved aside";
    EXPECT_FALSE(engine::FileExists(file.string() + ".corrupt-1"));

    disk.SetMode(FaultySqliteVfs::Mode::Healthy);
    ASSERT_TRUE(Saved(store));
    EXPECT_TRUE(store.IsOpen());
    SettingsStore reader;
    ASSERT_TRUE(reader.Open(file));
    EXPECT_EQ(reader.GetInt("musicplay"), 5);
    EXPECT_EQ(reader.GetString("typeSong5"), "Default");
    EXPECT_EQ(reader.GetInt("HigScore2"), 140);
}

TEST_F(SettingsStoreTest, ChangesThatNeverLandAreNamedWhenTheStoreCloses) {
    FaultySqliteVfs disk;
    engine::LogCapture capture;
    {
        SettingsStore store;
        ASSERT_TRUE(store.Open(file));
        disk.SetMode(FaultySqliteVfs::Mode::Full);
        EXPECT_FALSE(store.SetInt("a", 1));
        EXPECT_TRUE(store.SetIntBehind("b", 2));
    }
    // Both a and b count: the write behind had returned true, but it too was only held in memory.
    EXPECT_EQ(LinesWith(capture, "2 change(s) could not be saved"), 1);
}

TEST(PlayerPrefs, OpensSettingsDbInTheDataFolderLazilyAndRebinds) {
    TempFolder folder;
    engine::SetDataDirOverride(folder.path());
    engine::PlayerPrefs::Reset();
    EXPECT_FALSE(engine::FileExists(folder / "settings.db"));
    engine::PlayerPrefs::SetInt("idmap", 2);
    EXPECT_TRUE(engine::FileExists(folder / "settings.db"));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("idmap"), 2);
    engine::PlayerPrefs::SetFloat("play_time", 3.25F);
    engine::PlayerPrefs::SetString("user", "u1");

    TempFolder other;
    ASSERT_TRUE(engine::PlayerPrefs::Bind(other / "prefs.db"));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("idmap"));

    engine::PlayerPrefs::Reset();  // back to the data folder's file
    EXPECT_EQ(engine::PlayerPrefs::GetInt("idmap"), 2);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("play_time"), 3.25F);
    EXPECT_EQ(engine::PlayerPrefs::GetString("user"), "u1");
    engine::PlayerPrefs::DeleteKey("user");
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("user"));
    engine::PlayerPrefs::DeleteAll();
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("idmap"));
    // These settings are static and outlive the test, so the binding and the folder override are
    // undone before the temporary folders go.
    engine::PlayerPrefs::Reset();
    engine::SetDataDirOverride({});
}

}  // namespace
