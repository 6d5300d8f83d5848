/*
 * Checks the log and the line writer by sending lines in and comparing what comes out at a
 * capture, a listener, standard error or a file. The log's settings are changed through free
 * functions and outlast a single call, so the tests that change what standard error gets set it
 * back before they end. File contents are read only after a flush, a close or the end of the
 * writer, because no test counts on a line being in the file as soon as the call returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "engine/async_line_writer.h"
#include "engine/log.h"
#include "tests/support/temp_folder.h"

namespace {

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// text comparison.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Log, CaptureSeesLinesWithTheirSeverity) {
    engine::LogCapture capture;
    engine::LogInfo("one");
    engine::LogWarning("two");
    engine::LogError("three");
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].severity, engine::LogSeverity::Info);
    EXPECT_EQ(lines[1].severity, engine::LogSeverity::Warning);
    EXPECT_EQ(lines[2].text, "three");
    EXPECT_EQ(lines[2].severity, engine::LogSeverity::Error);
}

TEST(Log, LinesGoToStandardErrorAndTheLogFileWithTheirSeverity) {
    const engine::testing::TempFolder folder;
    const auto path = folder / "starhop_log_file_test.txt";
    // The file is set before standard error is captured, so the captured text holds just the lines
    // logged below.
    ASSERT_TRUE(engine::SetLogFile(path));
    ::testing::internal::CaptureStderr();
    engine::LogInfo("file one");
    engine::LogWarning("file two");
    engine::SetLogToStderr(false);
    engine::LogError("file three");
    engine::SetLogToStderr(true);
    // --quiet and the default of the game: fewer lines at the terminal, all of them in the file.
    engine::SetStderrLevel(engine::LogSeverity::Warning);
    engine::LogInfo("file four");
    engine::LogWarning("file five");
    engine::SetStderrLevel(engine::LogSeverity::Error);
    engine::LogWarning("file six");
    engine::LogError("file seven");
    engine::SetStderrLevel(engine::LogSeverity::Info);
    // This also ends the capture, so it has to come before the checks, whose own failure messages
    // should reach the terminal.
    const std::string stderrText = ::testing::internal::GetCapturedStderr();
    engine::FlushLog();
    EXPECT_EQ(stderrText, "[info] file one\n[warning] file two\n[warning] file five\n[error] file seven\n")
        << "switched off, standard error gets nothing; below its level, nothing either";
    EXPECT_EQ(ReadAll(path),
              "[info] file one\n[warning] file two\n[error] file three\n[info] file four\n[warning] file five\n"
              "[warning] file six\n[error] file seven\n");
}

TEST(Log, ALogFileThatCannotBeOpenedIsAnErrorAndTheCurrentFileStaysInUse) {
    const engine::testing::TempFolder folder;
    const auto path = folder / "starhop_log_file_kept_test.txt";
    ASSERT_TRUE(engine::SetLogFile(path));
    // The capture starts after the first SetLogFile, so the one line it holds comes from the
    // failed call.
    engine::LogCapture capture;
    EXPECT_FALSE(engine::SetLogFile("/proc/starhop-no-such-folder/log.txt"));
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].severity, engine::LogSeverity::Error);
    EXPECT_NE(capture.Lines()[0].text.find("/proc/starhop-no-such-folder/log.txt"), std::string::npos);
    // The failed call must not have closed or replaced the first file: this line still has to
    // arrive there.
    engine::LogInfo("still here");
    engine::FlushLog();
    EXPECT_NE(ReadAll(path).find("[info] still here\n"), std::string::npos);
}

TEST(AsyncLineWriter, EveryLineFromManyThreadsReachesTheFileBeforeClose) {
    const engine::testing::TempFolder folder;
    const auto path = folder / "starhop_async_writer_test.txt";
    {
        // The block ends the writer's life before the file is read. There is no Flush or Close
        // here, so the destructor alone has to bring the queued lines to the file.
        engine::AsyncLineWriter writer;
        ASSERT_TRUE(writer.Open(path));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // t is captured by value because the loop changes it while the threads run; writer is
            // shared by reference and outlives them through the joins below.
            threads.emplace_back([&writer, t] {
                for (int i = 0; i < 500; ++i) writer.Write("t" + std::to_string(t) + " " + std::to_string(i));
            });
        }
        for (auto& thread : threads) thread.join();
    }
    const std::string text = ReadAll(path);
    // 4 threads times 500 lines gives 2000 line ends; a lost line lowers the count.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2000);
    EXPECT_NE(text.find("t3 499\n"), std::string::npos);
}

TEST(AsyncLineWriter, FlushMakesLinesVisibleWhileOpen) {
    const engine::testing::TempFolder folder;
    const auto path = folder / "starhop_async_writer_flush.txt";
    engine::AsyncLineWriter writer;
    ASSERT_TRUE(writer.Open(path));
    writer.Write("{\"a\":1}");
    writer.Flush();
    // The writer adds the line end itself: the text passed to Write has none.
    EXPECT_EQ(ReadAll(path), "{\"a\":1}\n");
    writer.Close();
}

TEST(AsyncLineWriter, RotatesAtTheSizeLimitKeepingTheLastFiles) {
    const engine::testing::TempFolder folder;
    const auto path = folder.path() / "record.jsonl";
    engine::AsyncLineWriter writer;
    ASSERT_TRUE(writer.Open(path));
    // At most 100 bytes a file, with two older files kept beside the current one.
    writer.SetRotation({100, 2});
    for (int i = 0; i < 40; ++i) {  // 10 bytes a line: 10 lines a file
        char line[32];
        std::snprintf(line, sizeof line, "line %04d", i);
        writer.Write(line);
        writer.Flush();
    }
    writer.Close();
    auto numbered = [&](int n) { return std::filesystem::path(path.string() + "." + std::to_string(n)); };
    EXPECT_FALSE(std::filesystem::exists(numbered(3)));
    // A higher number is an older file, so joining .2, .1 and the current file gives the lines in
    // the order written.
    const std::string kept = ReadAll(numbered(2)) + ReadAll(numbered(1)) + ReadAll(path);
    std::string expected;
    for (int i = 10; i < 40; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "line %04d\n", i);
        expected += line;
    }
    EXPECT_EQ(kept, expected) << "the newest lines, in order, with no file over the limit";
    for (const auto& file : {path, numbered(1), numbered(2)}) EXPECT_LE(std::filesystem::file_size(file), 100U);
}

TEST(AsyncLineWriter, OpenFailureIsReported) {
    engine::AsyncLineWriter writer;
    std::string error;
    EXPECT_FALSE(writer.Open("/proc/definitely/not/here.txt", &error));
    EXPECT_NE(error.find("/proc/definitely/not/here.txt"), std::string::npos);
}

TEST(Log, ARemovedListenerIsNeverCalledAgain) {
    // The logger thread below writes without pause, which would flood the terminal.
    engine::SetLogToStderr(false);
    std::atomic<bool> stop{false};
    std::thread logger([&] {
        while (!stop) engine::LogInfo("tick");
    });
    std::atomic<int> late{0};
    for (int i = 0; i < 200; ++i) {
        // Each round has its own flags, held by the listener too, so a call that ran late would
        // still read valid memory and be counted.
        auto entered = std::make_shared<std::atomic<bool>>(false);
        auto removed = std::make_shared<std::atomic<bool>>(false);
        const int id = engine::AddLogListener([entered, removed, &late](engine::LogSeverity, std::string_view) {
            entered->store(true);
            for (int spin = 0; spin < 100; ++spin) std::this_thread::yield();  // a call still running
            if (*removed) ++late;
        });
        while (!*entered) std::this_thread::yield();
        engine::RemoveLogListener(id);  // must wait for the call in progress
        // Set only once RemoveLogListener has returned. Had it returned early, the listener, still
        // yielding, would find the flag true and raise late.
        removed->store(true);
    }
    stop = true;
    logger.join();
    engine::SetLogToStderr(true);
    EXPECT_EQ(late.load(), 0);
}

}  // namespace
