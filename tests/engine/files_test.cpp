/*
 * Checks the file helpers on real temporary folders, then the loading of text assets that builds
 * on a configurable root folder. The first test follows files and folders from creation to
 * deletion, and the second collects failing calls and requires each message to contain the path
 * concerned. The asset test sets the root through an environment variable and shows that paths
 * leading out of it are refused.
 */
#include "engine/files.h"

#include <gtest/gtest.h>

#include "engine/text_assets.h"
#include "tests/support/temp_folder.h"

namespace {

using engine::testing::ScopedEnv;
using engine::testing::TempFolder;

TEST(Files, WriteReadOverwriteListAndDelete) {
    TempFolder folder;
    const auto nested = folder / "a/b";
    // Neither "a" nor "b" exists yet, so one call has to create both levels.
    ASSERT_TRUE(engine::CreateDirectories(nested));
    ASSERT_TRUE(engine::WriteFileAtomic(nested / "z.txt", "first"));
    // The explicit length keeps the zero byte and what follows: 6 + 1 + 5 = 12 bytes. Without it
    // the string would end after "second".
    ASSERT_TRUE(engine::WriteFileAtomic(nested / "z.txt", std::string("second\0bytes", 12)));
    ASSERT_TRUE(engine::WriteFileAtomic(nested / "m.bin", ""));
    ASSERT_TRUE(engine::CreateDirectories(nested / "sub"));

    std::string contents;
    ASSERT_TRUE(engine::ReadFile(nested / "z.txt", contents));
    EXPECT_EQ(contents, std::string("second\0bytes", 12));
    // The string still holds the 12 bytes of the previous read, so an empty file must clear it and
    // not merely append nothing.
    ASSERT_TRUE(engine::ReadFile(nested / "m.bin", contents));
    EXPECT_EQ(contents, "");

    std::vector<std::filesystem::path> entries;
    // The comparison is exact: full paths in name order, with the subfolder among the files.
    ASSERT_TRUE(engine::ListDirectory(nested, entries));
    // No temporary file is left behind by the atomic writes.
    EXPECT_EQ(entries, (std::vector<std::filesystem::path>{nested / "m.bin", nested / "sub", nested / "z.txt"}));

    EXPECT_TRUE(engine::FileExists(nested / "z.txt"));
    EXPECT_FALSE(engine::FileExists(nested / "sub"));
    EXPECT_TRUE(engine::DirectoryExists(nested / "sub"));
    ASSERT_TRUE(engine::DeleteFile(nested / "z.txt"));
    EXPECT_FALSE(engine::FileExists(nested / "z.txt"));
    EXPECT_TRUE(engine::DeleteFile(nested / "z.txt"));  // already gone
    // The folder still contains "b" with a file and a subfolder, so deletion has to be recursive.
    ASSERT_TRUE(engine::DeleteDirectory(folder / "a"));
    EXPECT_FALSE(engine::DirectoryExists(folder / "a"));
}

TEST(Files, ErrorsNameThePath) {
    TempFolder folder;
    const auto missing = folder / "missing/file.txt";
    const auto plainFile = folder / "plain";
    ASSERT_TRUE(engine::WriteFileAtomic(plainFile, "x"));
    std::string contents;
    std::vector<std::filesystem::path> entries;

    struct Case {
        const char* what;
        bool ok;
        std::string error;
        std::filesystem::path named;
    };
    std::vector<Case> cases;
    std::string error;
    // The members of a braced list are evaluated from left to right. The call therefore fills the
    // error before the next member copies it; with the two swapped, each case would hold the
    // message of the one before.
    cases.push_back({"read missing", engine::ReadFile(missing, contents, &error), error, missing});
    cases.push_back({"read folder", engine::ReadFile(folder.path(), contents, &error), error, folder.path()});
    cases.push_back({"write into missing folder", engine::WriteFileAtomic(missing, "x", &error), error, missing});
    cases.push_back(
        {"folder over a file", engine::CreateDirectories(plainFile / "sub", &error), error, plainFile / "sub"});
    cases.push_back({"list a file", engine::ListDirectory(plainFile, entries, &error), error, plainFile});
    cases.push_back({"delete folder as file", engine::DeleteFile(folder.path(), &error), error, folder.path()});
    cases.push_back({"delete file as folder", engine::DeleteDirectory(plainFile, &error), error, plainFile});
    for (const auto& c : cases) {
        EXPECT_FALSE(c.ok) << c.what;
        EXPECT_NE(c.error.find(c.named.string()), std::string::npos) << c.what << ": " << c.error;
    }
    // The refused calls, deleting it as a folder among them, must leave the file in place.
    EXPECT_TRUE(engine::FileExists(plainFile));
}

TEST(TextAssets, LoadsByRelativePathAndRefusesMissingOrEscapingPaths) {
    TempFolder assets;
    ASSERT_TRUE(engine::CreateDirectories(assets / "songs"));
    ASSERT_TRUE(engine::WriteFileAtomic(assets / "songs/beats.txt", "0.5#1.0#1.5"));
    // This file really exists beside the root, so the refusals below come from the path leading
    // outside and not from a missing target.
    ASSERT_TRUE(engine::WriteFileAtomic(assets.path().parent_path() / "outside.txt", "secret"));
    // Makes the temporary folder the asset root, and so has to be in place before the first load.
    ScopedEnv env("STARHOP_ASSETS", assets.path().c_str());

    const auto asset = engine::LoadTextAsset("songs/beats.txt");
    ASSERT_TRUE(asset.has_value());
    EXPECT_EQ(asset->text, "0.5#1.0#1.5");
    EXPECT_EQ(asset->name, "songs/beats.txt");

    std::string error;
    EXPECT_FALSE(engine::LoadTextAsset("songs/none.txt", &error).has_value());
    EXPECT_NE(error.find((assets / "songs/none.txt").string()), std::string::npos) << error;
    for (const char* escaping : {"../outside.txt", "songs/../../outside.txt", "/etc/hostname", ""}) {
        // Cleared on each round, so that every refusal has to write a message of its own.
        error.clear();
        EXPECT_FALSE(engine::LoadTextAsset(escaping, &error).has_value()) << escaping;
        EXPECT_FALSE(error.empty()) << escaping;
    }
    // It lies next to the temporary folder, not inside it, so it is removed by hand.
    std::filesystem::remove(assets.path().parent_path() / "outside.txt");
}

}  // namespace
