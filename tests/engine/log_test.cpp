#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/async_line_writer.h"
#include "engine/log.h"

namespace {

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

TEST(AsyncLineWriter, EveryLineFromManyThreadsReachesTheFileBeforeClose) {
    const auto path = std::filesystem::temp_directory_path() / "starhop_async_writer_test.txt";
    std::filesystem::remove(path);
    {
        engine::AsyncLineWriter writer;
        ASSERT_TRUE(writer.Open(path));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&writer, t] {
                for (int i = 0; i < 500; ++i) writer.Write("t" + std::to_string(t) + " " + std::to_string(i));
            });
        }
        for (auto& thread : threads) thread.join();
    }
    const std::string text = ReadAll(path);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2000);
    EXPECT_NE(text.find("t3 499\n"), std::string::npos);
    std::filesystem::remove(path);
}

TEST(AsyncLineWriter, FlushMakesLinesVisibleWhileOpen) {
    const auto path = std::filesystem::temp_directory_path() / "starhop_async_writer_flush.txt";
    std::filesystem::remove(path);
    engine::AsyncLineWriter writer;
    ASSERT_TRUE(writer.Open(path));
    writer.Write("{\"a\":1}");
    writer.Flush();
    EXPECT_EQ(ReadAll(path), "{\"a\":1}\n");
    writer.Close();
    std::filesystem::remove(path);
}

TEST(AsyncLineWriter, OpenFailureIsReported) {
    engine::AsyncLineWriter writer;
    std::string error;
    EXPECT_FALSE(writer.Open("/proc/definitely/not/here.txt", &error));
    EXPECT_NE(error.find("/proc/definitely/not/here.txt"), std::string::npos);
}

}  // namespace
