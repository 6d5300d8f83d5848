// The config, state and cache folders by the XDG rules, and the move of what today's data
// folder kept into them.
#include "engine/xdg_folders.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "tests/support/temp_folder.h"

namespace {

using engine::testing::ScopedEnv;
using engine::testing::TempFolder;

// A home of the test's own, no folder named by the environment or a flag.
class XdgFoldersTest : public ::testing::Test {
protected:
    // The members below are built before this runs, so the environment is already in place when
    // the remembered folders are dropped.
    void SetUp() override {
        engine::SetDataDirOverride({});
        engine::ResetXdgFolders();
    }
    // Runs while the members still exist. Dropping the remembered folders here keeps the next test
    // from being given paths inside this test's temporary home.
    void TearDown() override {
        engine::SetDataDirOverride({});
        engine::ResetXdgFolders();
    }
    // The order of these members matters: the home path is built from the root, and the HOME
    // setting takes its pointer from the home string. They're destroyed in reverse, so the
    // environment settings go before the folder they point into.
    TempFolder root_;
    std::string home_ = (root_ / "home").string();
    ScopedEnv noEnv_{"STARHOP_DATA_DIR", nullptr};
    ScopedEnv homeEnv_{"HOME", home_.c_str()};
    ScopedEnv noData_{"XDG_DATA_HOME", nullptr};
    ScopedEnv noConfig_{"XDG_CONFIG_HOME", nullptr};
    ScopedEnv noState_{"XDG_STATE_HOME", nullptr};
    ScopedEnv noCache_{"XDG_CACHE_HOME", nullptr};
};

TEST_F(XdgFoldersTest, EachFolderFollowsItsVariableWhenAbsoluteElseHome) {
    EXPECT_EQ(engine::ConfigDir(), root_ / "home/.config/starhop");
    EXPECT_EQ(engine::StateDir(), root_ / "home/.local/state/starhop");
    EXPECT_EQ(engine::CacheDir(), root_ / "home/.cache/starhop");
    // Asking for a folder also creates it; nothing else in this test makes one.
    EXPECT_TRUE(std::filesystem::is_directory(engine::StateDir()));

    // Kept in named strings because the settings below are given bare pointers to their text.
    const std::string config = (root_ / "config").string();
    const std::string state = (root_ / "state").string();
    const ScopedEnv absoluteConfig("XDG_CONFIG_HOME", config.c_str());
    const ScopedEnv absoluteState("XDG_STATE_HOME", state.c_str());
    const ScopedEnv relativeCache("XDG_CACHE_HOME", "relative/cache");  // not absolute: ignored
    // The folders asked for above are remembered, so without this reset the new variables would
    // have no effect.
    engine::ResetXdgFolders();
    EXPECT_EQ(engine::ConfigDir(), root_ / "config/starhop");
    EXPECT_EQ(engine::StateDir(), root_ / "state/starhop");
    EXPECT_EQ(engine::CacheDir(), root_ / "home/.cache/starhop");
    // Had the relative value been used, a folder of this name would have appeared under the
    // working directory.
    EXPECT_FALSE(std::filesystem::exists("relative"));
}

TEST_F(XdgFoldersTest, AGivenDataFolderHoldsEverything) {
    engine::SetDataDirOverride(root_ / "portable");
    // The three answers are the given folder itself, with no "starhop" added below it as there is
    // under the XDG folders.
    for (const auto& folder : {engine::ConfigDir(), engine::StateDir(), engine::CacheDir()}) {
        EXPECT_EQ(folder, root_ / "portable");
    }
    // The override replaces the home folders altogether, so none may be created on the side.
    EXPECT_FALSE(std::filesystem::exists(root_ / "home/.config"));
}

TEST_F(XdgFoldersTest, AConfigFolderThatCannotBeUsedStopsTheGameLikeTheDataFolder) {
    EXPECT_EQ(engine::KeepingProblem(), "");
    const auto blocker = root_ / "blocker";
    // A folder can't be made below a plain file, whoever runs the test. Taking away permissions
    // instead would not stop root.
    ASSERT_TRUE(engine::WriteFileAtomic(blocker, "a file where a folder should be"));
    const std::string below = (blocker / "x").string();
    engine::LogCapture capture;
    {
        // The state and cache folders lose only logs and what can be made again.
        const ScopedEnv state("XDG_STATE_HOME", below.c_str());
        // These two settings last only for this block, so the config check after it meets a single
        // unusable folder.
        const ScopedEnv cache("XDG_CACHE_HOME", below.c_str());
        engine::ResetXdgFolders();
        EXPECT_TRUE(engine::StateDir().empty());
        EXPECT_TRUE(engine::CacheDir().empty());
        EXPECT_EQ(engine::KeepingProblem(), "");
        const auto texts = capture.Texts();
        // Compares only the start of the message, because what follows the last colon is the
        // reason for the failure and may differ between systems.
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
            return text.starts_with("state folder " + below + "/starhop: cannot create: ");
        })) << ::testing::PrintToString(texts);
    }
    const ScopedEnv config("XDG_CONFIG_HOME", below.c_str());
    engine::ResetXdgFolders();
    EXPECT_TRUE(engine::ConfigDir().empty());
    // A find result of 0 means the problem starts with this text; the reason after it is left
    // open.
    EXPECT_EQ(engine::KeepingProblem().find("config folder " + below + "/starhop: cannot create: "), 0U)
        << engine::KeepingProblem();
    engine::SetDataDirDisabled(true);
    // The config folder is still unusable here. The answer is empty only because keeping data has
    // been switched off.
    EXPECT_EQ(engine::KeepingProblem(), "") << "a run that keeps nothing needs no folder";
    // This switch belongs to the whole process and teardown doesn't touch it, so it has to be
    // turned back here for later tests.
    engine::SetDataDirDisabled(false);
}

TEST_F(XdgFoldersTest, TodaysDataFolderIsMovedOverOnceLosingNothing) {
    // Where the data folder lies when XDG_DATA_HOME is not set, as in this fixture.
    const auto data = root_ / "home/.local/share/starhop";
    // Names and contents of an old data folder. The contents all differ, so a file that ended up
    // under another's name would be noticed.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"settings.db", "store"},
        {"settings.db-wal", "journal of the store"},
        {"ad_network_standin.jsonl", "{\"call\":\"Init\"}\n"},
        {"cloud_service_record.jsonl.1", "{\"older\":true}\n"},
        {"analytics_waiting.jsonl", "{\"event\":\"song_start\"}\n"},
        {"device_key", "key"},
        {"imported/catalogue.json", "{\"songs\":[]}"},
        {"font-cache", "atlas"},
        {"cover_12.png", "picture"},
        {"cover_13.png.tmp-999999-1", "a write that never finished"},
    };
    // One of the names has a subfolder, which must exist before the file is written.
    std::filesystem::create_directories(data / "imported");
    for (const auto& [name, text] : files) ASSERT_TRUE(engine::WriteFileAtomic(data / name, text));

    const auto cache = engine::CacheDir();  // any folder asked for first moves everything
    const auto config = engine::ConfigDir();
    const auto state = engine::StateDir();
    std::string text;
    // Pairs a name with the folder it must end up in. The store and its "-wal" companion have to
    // go together, as SQLite keeps recent changes in that second file. Files expected in the data
    // folder must stay there, the unfinished write among them.
    for (const auto& [name, where] :
         std::vector<std::pair<std::string, std::filesystem::path>>{{"settings.db", config},
                                                                    {"settings.db-wal", config},
                                                                    {"ad_network_standin.jsonl", state},
                                                                    {"cloud_service_record.jsonl.1", state},
                                                                    {"analytics_waiting.jsonl", data},
                                                                    {"device_key", data},
                                                                    {"imported/catalogue.json", data},
                                                                    {"font-cache", cache},
                                                                    {"cover_12.png", data},
                                                                    {"cover_13.png.tmp-999999-1", data}}) {
        ASSERT_TRUE(engine::ReadFile(where / name, text)) << name << " is not in " << where;
        // Each name listed here also occurs in the first list, so the search finds an entry and
        // its result can be used without a check.
        const auto expected = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.first == name; });
        EXPECT_EQ(text, expected->second) << name;
        // For files that stay, the old place is the right place, so only the moved ones must be
        // gone from it.
        if (where != data) {
            EXPECT_FALSE(std::filesystem::exists(data / name)) << name << " was copied, not moved";
        }
    }

    // Once there, a file is never replaced by what an old data folder still holds.
    ASSERT_TRUE(engine::WriteFileAtomic(data / "settings.db", "older store"));
    // Forgets the folders, so that the next request for one looks at the old data folder again.
    engine::ResetXdgFolders();
    // Must exist before the next line, because asking for the config folder there is what writes
    // the message checked below.
    engine::LogCapture capture;
    ASSERT_TRUE(engine::ReadFile(engine::ConfigDir() / "settings.db", text));
    EXPECT_EQ(text, "store");
    // The leftover is neither deleted nor merged: both versions survive, and the log names the two
    // paths.
    ASSERT_TRUE(engine::ReadFile(data / "settings.db", text));
    EXPECT_EQ(text, "older store");
    EXPECT_TRUE(capture.Contains("data folder: " + (data / "settings.db").string() + " is left where it is: " +
                                 (engine::ConfigDir() / "settings.db").string() + " is there already"))
        << ::testing::PrintToString(capture.Texts());
}

}  // namespace
