/*
 * Checks what the engine knows about its surroundings: the data and assets folders, the machine
 * and its stored identifier, the quit flag, opening addresses and the quality level. Much of this
 * is static state, so the tests clear overrides and flags around their checks. Environment
 * variables are changed through scoped objects that end with their block. Setting an empty data
 * folder override after such a change makes the next DataDir call resolve the folder again.
 */
#include "engine/application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/quality_settings.h"
#include "engine/system_info.h"
#include "tests/support/temp_folder.h"

namespace {

using engine::testing::ScopedEnv;
using engine::testing::TempFolder;

// Each test leaves the data folder override cleared so the next one resolves afresh.
class PathsTest : public ::testing::Test {
protected:
    // A test's temporary folders are gone by the time this runs, so overrides left in place would
    // point the next test at deleted folders. The identifier is reset as well, because it belongs
    // to the data folder of the finished test.
    void TearDown() override {
        engine::SetDataDirOverride({});
        engine::SetAssetsRootOverride({});
        engine::SystemInfo::ResetForTests();
    }
};

TEST_F(PathsTest, DataFolderFollowsOverrideThenEnvThenXdgThenHome) {
    TempFolder root;
    const std::string xdg = (root / "xdg").string();
    const std::string home = (root / "home").string();
    const std::string env = (root / "env").string();
    {
        // A null value removes the variable. With both stronger sources gone, HOME decides.
        ScopedEnv noEnv("STARHOP_DATA_DIR", nullptr);
        ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
        ScopedEnv setHome("HOME", home.c_str());
        engine::SetDataDirOverride({});
        EXPECT_EQ(engine::DataDir(), root / "home/.local/share/starhop");
        // Asking for the folder also creates it, along with its missing parents.
        EXPECT_TRUE(engine::DirectoryExists(root / "home/.local/share/starhop"));
        {
            // The XDG rules call for absolute paths, so a relative value is ignored and HOME still
            // decides.
            ScopedEnv relativeXdg("XDG_DATA_HOME", "relative/ignored");
            engine::SetDataDirOverride({});
            EXPECT_EQ(engine::DataDir(), root / "home/.local/share/starhop");
        }
        ScopedEnv setXdg("XDG_DATA_HOME", xdg.c_str());
        engine::SetDataDirOverride({});
        EXPECT_EQ(engine::DataDir(), root / "xdg/starhop");
        // This variable names the folder itself, so no "starhop" is appended as there is below
        // XDG_DATA_HOME.
        ScopedEnv setEnv("STARHOP_DATA_DIR", env.c_str());
        engine::SetDataDirOverride({});
        EXPECT_EQ(engine::DataDir(), root / "env");
        // STARHOP_DATA_DIR is still set at this point, so the result shows that the override is
        // stronger.
        engine::Application::SetDataDirOverride(root / "flag");
        EXPECT_EQ(engine::Application::persistentDataPath(), (root / "flag").string());
        EXPECT_TRUE(engine::DirectoryExists(root / "flag"));
    }
}

TEST_F(PathsTest, DataFolderThatCannotBeMadeIsEmptyAndLogged) {
    TempFolder root;
    // A regular file stands where a parent folder would be needed, so creating the folder fails
    // whatever rights the test runs with.
    ASSERT_TRUE(engine::WriteFileAtomic(root / "file", "x"));
    engine::LogCapture capture;
    engine::SetDataDirOverride(root / "file/sub");
    EXPECT_TRUE(engine::DataDir().empty());
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].text.find((root / "file/sub").string()), std::string::npos);
}

TEST_F(PathsTest, AssetsRootComesFromEnvThenOverrideThenTheExecutablesFolders) {
    const char* given = std::getenv("STARHOP_ASSETS");
    ASSERT_NE(given, nullptr) << "tests run with STARHOP_ASSETS set";
    // The given path and the one found from the executable may be spelled differently, for
    // instance through links or "..", so both are normalized before they are compared.
    const std::filesystem::path repositoryAssets = std::filesystem::weakly_canonical(given);
    EXPECT_EQ(engine::Application::streamingAssetsPath(), (std::filesystem::path(given) / "StreamingAssets").string());

    TempFolder other;
    engine::Application::SetAssetsRootOverride(other.path());
    EXPECT_EQ(engine::AssetsRoot(), other.path()) << "the --assets flag beats the environment";
    ScopedEnv noEnv("STARHOP_ASSETS", nullptr);
    engine::SetAssetsRootOverride({});
    // The test executable sits in the build tree inside the repository, below assets/.
    EXPECT_EQ(std::filesystem::weakly_canonical(engine::AssetsRoot()), repositoryAssets);
}

TEST_F(PathsTest, DeviceIdentifierIsMadeOnceAndKeptInTheDataFolder) {
    TempFolder first;
    TempFolder second;
    engine::SetDataDirOverride(first.path());
    const std::string id = engine::SystemInfo::deviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    // Forgets the identifier held in memory, so the next call has to get it from the file.
    engine::SystemInfo::ResetForTests();
    EXPECT_EQ(engine::SystemInfo::deviceUniqueIdentifier(), id);  // read back from the file

    engine::SetDataDirOverride(second.path());
    engine::SystemInfo::ResetForTests();
    // The content does not have the form of 32 hexadecimal digits, so it must be replaced and not
    // returned. It has to be written before the first request in this folder, which would
    // otherwise create the file.
    ASSERT_TRUE(engine::WriteFileAtomic(second / "device_id", "garbage"));
    const std::string replaced = engine::SystemInfo::deviceUniqueIdentifier();
    EXPECT_NE(replaced, id);
    EXPECT_EQ(replaced.size(), 32u);
}

TEST(SystemInfo, DescribesTheMachine) {
    // A result of 0 from rfind with start position 0 means that the text begins with "Linux ".
    EXPECT_EQ(engine::SystemInfo::operatingSystem().rfind("Linux ", 0), 0u) << engine::SystemInfo::operatingSystem();
    EXPECT_FALSE(engine::SystemInfo::deviceModel().empty());
    EXPECT_FALSE(engine::SystemInfo::deviceName().empty());
}

TEST(Application, QuitRaisesTheFlagTheFrameLoopReads) {
    // Clears a request that another test may have left; the clearing further down does the same
    // for the tests that follow.
    engine::Application::ClearQuitRequest();
    EXPECT_FALSE(engine::Application::IsQuitRequested());
    engine::Application::Quit();
    EXPECT_TRUE(engine::Application::IsQuitRequested());
    engine::Application::ClearQuitRequest();
    EXPECT_FALSE(engine::Application::isEditor());
    EXPECT_FALSE(engine::Application::version().empty());
}

TEST(Application, OpenURLRefusesAnythingButWebAndMailAddresses) {
    engine::LogCapture capture;
    // Covers other schemes, an empty address, one without a host, one that a program would read as
    // an option, and addresses with a space or a line break.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "", "http://", "-h", "ftp://x.org",
                            "https://x.org/a b", "https://x.org/\n--help"}) {
        EXPECT_FALSE(engine::Application::OpenURL(url)) << url;
    }
    // One line for each of the eight refused addresses, so no refusal is silent.
    EXPECT_EQ(capture.Lines().size(), 8u);
    // Asks for the decision without starting a program. Upper case in the scheme makes no
    // difference.
    EXPECT_TRUE(engine::Application::IsOpenableUrl("HTTPS://x.org"));
    EXPECT_TRUE(engine::Application::IsOpenableUrl("mailto:team@x.org"));
}

TEST(Application, OpenURLPassesTheAddressAsOneArgumentWithoutAShell) {
    TempFolder folder;
    const auto opener = folder / "opener";
    const auto record = folder / "args";
    ASSERT_TRUE(engine::WriteFileAtomic(opener, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + record.string() +
                                                    ".tmp\" && mv \"" + record.string() + ".tmp\" \"" +
                                                    record.string() + "\"\n"));
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    engine::Application::SetUrlOpener(opener.string());
    // Holds characters that a shell would act on, such as &, $, ;, | and backquotes. They must
    // arrive unchanged in a single argument.
    const std::string url = "https://x.org/a?b=1&c=$(touch${IFS}pwned);d=`id`|e";
    ASSERT_TRUE(engine::Application::OpenURL(url));
    engine::Application::SetUrlOpener("xdg-open");

    std::string args;
    // The opener runs as its own process and may still be busy when OpenURL returns, so the record
    // is polled for up to 500 × 10 ms, or five seconds and more.
    for (int i = 0; i < 500 && !engine::ReadFile(record, args); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(args, "1\n" + url + "\n");
    EXPECT_FALSE(engine::FileExists(folder / "pwned"));
}

TEST(QualitySettings, LevelsAreNamedAndClamped) {
    struct Case {
        int set;
        int expected;
    };
    // Levels run from 0 to 5; -4 is raised to 0 and 99 is lowered to 5, while values inside the
    // range stay as they are.
    for (const Case c : {Case{3, 3}, Case{0, 0}, Case{5, 5}, Case{-4, 0}, Case{99, 5}}) {
        engine::QualitySettings::SetQualityLevel(c.set);
        EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), c.expected) << c.set;
    }
    engine::QualitySettings::SetQualityLevel(2);
    EXPECT_EQ(engine::QualitySettings::CurrentName(), "Simple");
    EXPECT_EQ(engine::QualitySettings::names.front(), "Fastest");
    EXPECT_EQ(engine::QualitySettings::names.back(), "Fantastic");
}

}  // namespace
