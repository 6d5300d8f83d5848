#pragma once
// The engine log: information, warning and error lines to standard error and, once a log file
// is set, to that file (written off the calling thread). Listeners see every line at once, on
// the calling thread; tests use them to assert on what was logged.
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogSeverity { Info, Warning, Error };

[[nodiscard]] std::string_view SeverityName(LogSeverity severity);

void LogInfo(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);
void Log(LogSeverity severity, std::string_view text);

// Sends lines to a file as well (appending). Returns false and logs an error when it cannot open.
bool SetLogFile(const std::filesystem::path& path);
// Standard error is on by default; headless tools and tests may switch it off.
void SetLogToStderr(bool enabled);
// The least severe line standard error shows (Info by default); the log file and listeners see
// every line.
void SetStderrLevel(LogSeverity minimum);
// Waits until every line so far reached the log file.
void FlushLog();

using LogListener = std::function<void(LogSeverity, std::string_view)>;
// Returns an id for RemoveLogListener.
int AddLogListener(LogListener listener);
void RemoveLogListener(int id);

// Records every line logged while it lives; for tests.
class LogCapture {
public:
    struct Line {
        LogSeverity severity;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] std::vector<Line> Lines() const;
    [[nodiscard]] std::vector<std::string> Texts() const;
    [[nodiscard]] bool Contains(std::string_view text) const;
    [[nodiscard]] int Count(std::string_view text) const;
    void Clear();

private:
    mutable std::mutex mutex_;  // lines may come from worker threads
    std::vector<Line> lines_;
    int id_ = 0;
};

}  // namespace engine
