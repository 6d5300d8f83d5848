/*
 * Checks the static file helpers and the save-text encoding against the data folder that the
 * fixture supplies, with direct disk reads through the engine as a second witness. The boolean
 * after a path tells a helper whether that path is absolute or relative to the data folder.
 * Refusals come back as none or false, in some cases with a log line that the tests capture. The
 * text tests also depend on process-wide state, the encoding switch and the current password,
 * which their fixture resets before and after each test.
 */
#include "resources/file_utilities.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "resources/encryption.h"
#include "resources/picture_cache_file.h"
#include "resources/save_text_key.h"
#include "tests/resources/data_folder_fixture.h"
#include "tests/resources/tool_runner.h"

namespace {

using starhop::FileUtilities;
namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

class FileUtilitiesTest : public starhop::testing::DataFolderTest {};

TEST_F(FileUtilitiesTest, PathsArePlainConcatenationsInsideTheDataFolder) {
    EXPECT_EQ(FileUtilities::GetWritableFolder(), Folder());
    EXPECT_EQ(FileUtilities::GetWritablePath(""), Folder() + "/");
    EXPECT_EQ(FileUtilities::GetWritablePath("a/b.txt"), Folder() + "/a/b.txt");
    FileUtilities::CreateDirectory("covers/small");
    EXPECT_TRUE(engine::DirectoryExists(folder_ / "covers/small"));
}

TEST_F(FileUtilitiesTest, WithoutADataFolderNothingIsWrittenAnywhere) {
    engine::SetDataDirDisabled(true);
    EXPECT_EQ(FileUtilities::GetWritablePath("img.png"), "") << "not \"/img.png\" at the root of the disk";
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    EXPECT_FALSE(FileUtilities::SaveFile(bytes, "img.png", false));
    EXPECT_FALSE(FileUtilities::IsFileExist("img.png", false));
    EXPECT_EQ(starhop::picture_cache::CachePath("img.png"), "");
    EXPECT_FALSE(starhop::picture_cache::IsCacheAddress("file:///img.png"));
    // The switch is shared state, so it must be back on before other code needs the folder. The
    // checks above are EXPECTs, which carry on after a failure, so this line is still reached.
    engine::SetDataDirDisabled(false);
    // The bare name looks in the working directory and the next check at the disk root, the two
    // places where a path with an empty folder part could land.
    EXPECT_FALSE(engine::FileExists(std::filesystem::path("img.png")));
    EXPECT_FALSE(engine::FileExists(std::filesystem::path("/img.png")));
}

TEST_F(FileUtilitiesTest, SaveLoadListAndDeleteRelativeAndAbsolute) {
    const auto saved = FileUtilities::SaveFile(Bytes("first"), "saves/slot.dat", false, true);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, Folder() + "/saves/slot.dat");
    ASSERT_TRUE(FileUtilities::SaveFile(Bytes("second"), "saves/slot.dat", false).has_value());  // replaces
    EXPECT_EQ(FileUtilities::LoadFile("saves/slot.dat", false), Bytes("second"));
    EXPECT_EQ(FileUtilities::LoadFile(*saved, true), Bytes("second"));
    // An empty file is a valid save: loading it gives a present but empty vector, whereas a
    // missing file gives none.
    EXPECT_TRUE(FileUtilities::SaveFile({}, "saves/empty.dat", false).has_value());
    EXPECT_EQ(FileUtilities::LoadFile("saves/empty.dat", false), std::vector<std::uint8_t>{});
    FileUtilities::CreateDirectory("saves/inner");

    const auto files = FileUtilities::GetFiles("saves", false);
    ASSERT_TRUE(files.has_value());
    // The comparison is exact: full paths in name order, and without the subfolder "inner", since
    // directories are not listed.
    EXPECT_EQ(*files, (std::vector<std::string>{Folder() + "/saves/empty.dat", Folder() + "/saves/slot.dat"}));
    EXPECT_EQ(FileUtilities::GetFiles(Folder() + "/saves", true), files);

    EXPECT_TRUE(FileUtilities::DeleteFile("saves/slot.dat", false));
    EXPECT_FALSE(FileUtilities::DeleteFile("saves/slot.dat", false));
    EXPECT_FALSE(FileUtilities::LoadFile("saves/slot.dat", false).has_value());
    EXPECT_TRUE(FileUtilities::DeleteFile(Folder() + "/saves/empty.dat", true));
    // The folder still exists, so the answer is an empty list. None is the answer for a folder
    // that is missing.
    EXPECT_EQ(FileUtilities::GetFiles("saves", false), std::vector<std::string>{});
}

TEST_F(FileUtilitiesTest, MissingPathsAndFilesGiveNoneOrFalse) {
    for (bool absolute : {false, true}) {
        EXPECT_FALSE(FileUtilities::LoadFile("", absolute).has_value());
        EXPECT_FALSE(FileUtilities::GetFiles("", absolute).has_value());
        EXPECT_FALSE(FileUtilities::IsFileExist("", absolute));
        EXPECT_FALSE(FileUtilities::SaveFile(Bytes("x"), "", absolute).has_value());
        EXPECT_FALSE(FileUtilities::DeleteFile("", absolute));
    }
    EXPECT_FALSE(FileUtilities::SaveFileOtherThread(Bytes("x"), "").has_value());
    EXPECT_FALSE(FileUtilities::LoadFile("nothing.dat", false).has_value());
    EXPECT_FALSE(FileUtilities::GetFiles("no-folder", false).has_value());
    EXPECT_FALSE(FileUtilities::DeleteFile("nothing.dat", false));
}

// A lookup has a side effect here: asking for "later/file.png" answers false but leaves the folder
// "later" behind, ready for a save.
TEST_F(FileUtilitiesTest, IsFileExistCreatesTheMissingFolder) {
    EXPECT_FALSE(FileUtilities::IsFileExist("later/file.png", false));
    EXPECT_TRUE(engine::DirectoryExists(folder_ / "later"));
    ASSERT_TRUE(FileUtilities::SaveFile(Bytes("x"), "later/file.png", false).has_value());
    EXPECT_TRUE(FileUtilities::IsFileExist("later/file.png", false));
    EXPECT_TRUE(FileUtilities::IsFileExist(Folder() + "/later/file.png", true));
}

TEST_F(FileUtilitiesTest, RelativePathsCannotLeaveTheDataFolder) {
    engine::testing::TempFolder outside;
    ASSERT_TRUE(engine::WriteFileAtomic(outside / "secret.txt", "keep"));
    const fs::path climb = fs::relative(outside.path(), folder_.path());  // "../starhop-test-…"
    // Four ways out: a climb to a real file, a path whose first ".." cancels "a" and whose second
    // leaves the folder, the bare parent, and an absolute path passed as relative.
    for (const std::string& path : {(climb / "secret.txt").string(), std::string("a/../../x.txt"), std::string(".."),
                                    (outside / "secret.txt").string()}) {
        // A new capture for each path keeps a message from an earlier round from satisfying the
        // check below.
        engine::LogCapture log;
        EXPECT_FALSE(FileUtilities::SaveFile(Bytes("overwritten"), path, false).has_value()) << path;
        EXPECT_FALSE(FileUtilities::LoadFile(path, false).has_value()) << path;
        EXPECT_FALSE(FileUtilities::DeleteFile(path, false)) << path;
        EXPECT_FALSE(FileUtilities::IsFileExist(path, false)) << path;
        EXPECT_FALSE(FileUtilities::GetFiles(path, false).has_value()) << path;
        EXPECT_TRUE(log.Contains("Refused a path that leaves the data folder: " + path)) << path;
    }
    std::string contents;
    ASSERT_TRUE(engine::ReadFile(outside / "secret.txt", contents));
    EXPECT_EQ(contents, "keep");
    // "a/../../x.txt" resolves to x.txt beside the data folder, so a save that had slipped through
    // would show up there.
    EXPECT_FALSE(engine::FileExists(outside.path().parent_path() / "x.txt"));
    // Names that merely start with dots are ordinary names.
    EXPECT_TRUE(FileUtilities::SaveFile(Bytes("x"), "..hidden", false).has_value());
}

TEST_F(FileUtilitiesTest, FileSystemFailuresAreLoggedWithThePath) {
    // A regular file takes the name that the saves below need as a folder, so creating that folder
    // must fail.
    ASSERT_TRUE(engine::WriteFileAtomic(folder_ / "blocker", "a file where a folder should be"));
    engine::LogCapture log;
    EXPECT_FALSE(FileUtilities::SaveFile(Bytes("x"), "blocker/inner.dat", false).has_value());
    EXPECT_FALSE(FileUtilities::SaveFileOtherThread(Bytes("x"), Folder() + "/blocker/inner.dat").has_value());
    // Two failing calls, two lines: each failure is reported once, whichever of the two save
    // methods was used.
    ASSERT_EQ(log.Lines().size(), 2U);
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.severity, engine::LogSeverity::Error);
        EXPECT_NE(line.text.find(Folder() + "/blocker"), std::string::npos) << line.text;
    }
}

TEST_F(FileUtilitiesTest, SaveFileOtherThreadIsSafeFromManyThreadsAtOnce) {
    constexpr int kThreads = 8;
    constexpr int kFiles = 10;
    const std::string shared = Folder() + "/shared/slot.dat";
    std::vector<std::thread> threads;
    // Atomic because eight workers may increment it at the same time; it is read after the joins.
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop changes t while earlier threads are
        // still running; the rest is shared by reference and outlives the joins.
        threads.emplace_back([&, t] {
            // Length and letter both identify the writer: thread 2 writes 12288 times 'c'.
            const std::string own = std::string(static_cast<std::size_t>(4096 * (t + 1)), static_cast<char>('a' + t));
            for (int i = 0; i < kFiles; ++i) {
                const std::string path = Folder() + "/thread" + std::to_string(t) + "/file" + std::to_string(i);
                // Comparing the optional with the path counts both a failed save and a wrong
                // returned path as a failure.
                if (FileUtilities::SaveFileOtherThread(Bytes(own), path) != path) ++failures;
                // All threads replace this one file again and again, which is where half-written
                // or interleaved contents would appear.
                if (!FileUtilities::SaveFileOtherThread(Bytes(own), shared)) ++failures;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kFiles; ++i) {
            const auto bytes =
                FileUtilities::LoadFile("thread" + std::to_string(t) + "/file" + std::to_string(i), false);
            ASSERT_TRUE(bytes.has_value());
            EXPECT_EQ(bytes->size(), 4096U * static_cast<std::size_t>(t + 1));
        }
    }
    // The shared file holds one writer's whole text, never a mix.
    const auto last = FileUtilities::LoadFile(shared, true);
    ASSERT_TRUE(last.has_value());
    ASSERT_FALSE(last->empty());
    EXPECT_EQ(last->size() % 4096, 0U);
    // Each writer uses a single letter, so a file in which every byte equals the first cannot
    // combine two writers.
    EXPECT_EQ(std::count(last->begin(), last->end(), last->front()), static_cast<std::ptrdiff_t>(last->size()));
    EXPECT_EQ(FileUtilities::GetFiles("shared", false)->size(), 1U);  // no temporary files left behind
}

// Resets the password and the switch on both sides of a test, because both are static and a
// changed value would otherwise leak into whatever test runs next.
class SaveTextTest : public starhop::testing::DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        starhop::SaveTextKey::Reset();
        FileUtilities::IS_ENCYPT_GAME = true;
    }
    void TearDown() override {
        starhop::SaveTextKey::Reset();
        FileUtilities::IS_ENCYPT_GAME = true;
        DataFolderTest::TearDown();
    }
};

TEST_F(SaveTextTest, EncodedTextsRoundTripAndMatchOpenssl) {
    // The lengths exercise the padding: the empty text becomes a full 16-byte block, so even it
    // differs from its encoded form, and the 31-byte JSON text needs a single byte to reach 32.
    for (const std::string text : {"", "0", "{\"highscore\":120,\"liked\":[1,4]}", "Ünïcødé ♫ text,with,commas"}) {
        const std::string encoded = FileUtilities::EncodeData(text);
        EXPECT_NE(encoded, text);
        EXPECT_EQ(FileUtilities::DecodeData(encoded), text);
        // The comparison is skipped where the tool is not installed; the round trip above is
        // checked regardless.
        if (starhop::testing::HasTool("openssl")) {
            // The shipped password, zero-filled to 16 bytes, is key and IV.
            const auto theirs = starhop::testing::RunTool(
                "openssl enc -aes-128-cbc -K 71374c6d325200000000000000000000 -iv 71374c6d325200000000000000000000 "
                "-base64 -A",
                text);
            ASSERT_TRUE(theirs.has_value());
            // Equality of the whole text works because key and IV are fixed, so the same input
            // gives the same output each time.
            EXPECT_EQ(encoded, *theirs);
        }
    }
}

TEST_F(SaveTextTest, TextsThatDoNotDecipherComeBackAsTheyStand) {
    engine::LogCapture log;
    // Each fails to decipher for its own reason: spaces and braces are not base64, while the
    // middle text is well-formed base64 for four bytes, less than one cipher block.
    for (const std::string text : {"plain old save", "QUJDRA==", "{\"a\":1}"}) {
        EXPECT_EQ(FileUtilities::DecodeData(text), text);
    }
    ASSERT_EQ(log.Lines().size(), 3U);
    // Searching backwards from position 0 can match just at the start, so this is a prefix test.
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.rfind("Decode Exception: ", 0), 0U) << line.text;
}

TEST_F(SaveTextTest, SwitchedOffPassesTextsThrough) {
    // Encoded while the switch is on, so that getting it back unchanged below shows that decoding
    // obeys the switch as well.
    const std::string encoded = FileUtilities::EncodeData("score");
    FileUtilities::IS_ENCYPT_GAME = false;
    EXPECT_EQ(FileUtilities::EncodeData("score"), "score");
    EXPECT_EQ(FileUtilities::DecodeData(encoded), encoded);
}

TEST_F(SaveTextTest, PasswordComesFromTheSettingAndIsNeverLogged) {
    EXPECT_EQ(FileUtilities::ENCYPT_GAME_KEY(), starhop::SaveTextKey::BuiltIn());  // the shipped setting
    EXPECT_EQ(starhop::SaveTextKey::Read(folder_ / "none.json"), starhop::SaveTextKey::BuiltIn());

    ASSERT_TRUE(engine::WriteFileAtomic(folder_ / "other.json", R"({"password": "Zx9-other"})"));
    EXPECT_EQ(starhop::SaveTextKey::Read(folder_ / "other.json"), "Zx9-other");
    starhop::SaveTextKey::Use("Zx9-other");
    const std::string encoded = FileUtilities::EncodeData("score");
    // Decrypting with the password given explicitly shows that encoding picked up the one set by
    // Use, which a round trip through DecodeData would not prove.
    EXPECT_EQ(starhop::Encryption::Decrypt(encoded, "Zx9-other"), "score");

    engine::LogCapture log;
    // An unclosed string, a number and an empty password: each is reported and answered with the
    // built-in password.
    for (const std::string text : {R"({"password": "Zx9-secret)", R"({"password": 7})", R"({"password": ""})"}) {
        ASSERT_TRUE(engine::WriteFileAtomic(folder_ / "bad.json", text));
        EXPECT_EQ(starhop::SaveTextKey::Read(folder_ / "bad.json"), starhop::SaveTextKey::BuiltIn()) << text;
    }
    // The password set by Use is still in force, so the message of this failed decoding is
    // searched for it too.
    EXPECT_EQ(FileUtilities::DecodeData("not a save"), "not a save");
    const auto lines = log.Texts();
    // Counts by file name because the failed decoding above adds a line of its own to the same
    // capture.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("bad.json: ") != std::string::npos; }),
              3);
    for (const std::string& line : lines) {
        // The common prefix covers both the password in use and the one in the broken file.
        EXPECT_EQ(line.find("Zx9"), std::string::npos) << line;
        EXPECT_EQ(line.find(starhop::SaveTextKey::BuiltIn()), std::string::npos) << line;
    }
}

}  // namespace
