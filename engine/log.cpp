#include "engine/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "engine/async_line_writer.h"

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    bool toStderr = true;
    AsyncLineWriter file;
    std::vector<std::pair<int, LogListener>> listeners;
    int nextId = 1;
    std::string scratch;
};

LogState& State() {
    static LogState* state = new LogState();  // lives to process end so late lines still log
    return *state;
}

}  // namespace

std::string_view SeverityName(LogSeverity severity) {
    switch (severity) {
        case LogSeverity::Info: return "info";
        case LogSeverity::Warning: return "warning";
        case LogSeverity::Error: return "error";
    }
    return "error";
}

void Log(LogSeverity severity, std::string_view text) {
    LogState& state = State();
    std::vector<std::pair<int, LogListener>> listeners;
    {
        std::lock_guard lock(state.mutex);
        if (state.toStderr) {
            std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(SeverityName(severity).size()),
                         SeverityName(severity).data(), static_cast<int>(text.size()), text.data());
        }
        if (state.file.IsOpen()) {
            state.scratch.assign("[");
            state.scratch.append(SeverityName(severity));
            state.scratch.append("] ");
            state.scratch.append(text);
            state.file.Write(state.scratch);
        }
        if (state.listeners.empty()) return;
        listeners = state.listeners;
    }
    for (auto& [id, listener] : listeners) listener(severity, text);
}

void LogInfo(std::string_view text) { Log(LogSeverity::Info, text); }
void LogWarning(std::string_view text) { Log(LogSeverity::Warning, text); }
void LogError(std::string_view text) { Log(LogSeverity::Error, text); }

bool SetLogFile(const std::filesystem::path& path) {
    std::string error;
    bool opened = false;
    {
        std::lock_guard lock(State().mutex);
        opened = State().file.Open(path, &error);
    }
    if (!opened) LogError("log file: " + error);
    return opened;
}

void SetLogToStderr(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().toStderr = enabled;
}

void FlushLog() { State().file.Flush(); }

int AddLogListener(LogListener listener) {
    std::lock_guard lock(State().mutex);
    const int id = State().nextId++;
    State().listeners.emplace_back(id, std::move(listener));
    return id;
}

void RemoveLogListener(int id) {
    std::lock_guard lock(State().mutex);
    auto& listeners = State().listeners;
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [id](const auto& entry) { return entry.first == id; }),
                    listeners.end());
}

LogCapture::LogCapture() {
    id_ = AddLogListener([this](LogSeverity severity, std::string_view text) {
        std::lock_guard lock(mutex_);
        lines_.push_back({severity, std::string(text)});
    });
}

LogCapture::~LogCapture() { RemoveLogListener(id_); }

std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

std::vector<std::string> LogCapture::Texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    texts.reserve(lines_.size());
    for (const auto& line : lines_) texts.push_back(line.text);
    return texts;
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&](const Line& line) { return line.text == text; }));
}

}  // namespace engine
