#include "engine/log.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <set>

#include "engine/async_line_writer.h"

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    bool toStderr = true;
    LogSeverity stderrLevel = LogSeverity::Info;
    AsyncLineWriter file;
    std::vector<std::pair<int, LogListener>> listeners;
    int nextId = 1;
    std::string scratch;
    // Calls of listeners in progress, by start number: a removal waits for those that began
    // before it (they may hold the removed listener), never for later ones.
    std::uint64_t nextDispatch = 0;
    std::multiset<std::uint64_t> dispatching;
    std::condition_variable dispatchDone;
};

// This thread's calls in progress; a listener may remove listeners without waiting for itself.
thread_local std::multiset<std::uint64_t> ownDispatches;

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
    std::uint64_t dispatch = 0;
    {
        std::lock_guard lock(state.mutex);
        if (state.toStderr && severity >= state.stderrLevel) {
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
        dispatch = state.nextDispatch++;
        state.dispatching.insert(dispatch);
    }
    struct Finished {  // also when a listener throws
        LogState& state;
        std::uint64_t dispatch;
        ~Finished() {
            ownDispatches.erase(ownDispatches.find(dispatch));
            {
                std::lock_guard lock(state.mutex);
                state.dispatching.erase(state.dispatching.find(dispatch));
            }
            state.dispatchDone.notify_all();
        }
    };
    ownDispatches.insert(dispatch);
    const Finished finished{state, dispatch};
    for (auto& [id, listener] : listeners) listener(severity, text);
}

void LogInfo(std::string_view text) { Log(LogSeverity::Info, text); }
void LogWarning(std::string_view text) { Log(LogSeverity::Warning, text); }
void LogError(std::string_view text) { Log(LogSeverity::Error, text); }

bool SetLogFile(const std::filesystem::path& path) {
    std::string error;
    bool opened = false;
    {
        // Opening closes the current file first: try the new one on its own, so that a path that
        // cannot be opened leaves the current log file in use.
        AsyncLineWriter probe;
        if (!probe.Open(path, &error)) {
            LogError("log file: " + error);
            return false;
        }
    }
    {
        std::lock_guard lock(State().mutex);
        opened = State().file.Open(path, &error);
        // A log kept by a game that is played for months must not fill the disk.
        State().file.SetRotation(kRecordRotation);
    }
    if (!opened) LogError("log file: " + error);
    return opened;
}

void SetLogToStderr(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().toStderr = enabled;
}

void SetStderrLevel(LogSeverity minimum) {
    std::lock_guard lock(State().mutex);
    State().stderrLevel = minimum;
}

void FlushLog() { State().file.Flush(); }

int AddLogListener(LogListener listener) {
    std::lock_guard lock(State().mutex);
    const int id = State().nextId++;
    State().listeners.emplace_back(id, std::move(listener));
    return id;
}

void RemoveLogListener(int id) {
    LogState& state = State();
    std::unique_lock lock(state.mutex);
    auto& listeners = state.listeners;
    listeners.erase(
        std::remove_if(listeners.begin(), listeners.end(), [id](const auto& entry) { return entry.first == id; }),
        listeners.end());
    // Once this returns the listener is never called again, from any thread.
    const std::uint64_t cutoff = state.nextDispatch;
    // With a cutoff of 7, rounds 0 to 6 may have copied the list before the erase and are waited
    // for; round 7 copies it afterwards. This thread's own rounds are skipped, as waiting for them
    // from inside a listener would never end.
    state.dispatchDone.wait(lock, [&] {
        for (const std::uint64_t running : state.dispatching) {
            if (running < cutoff && ownDispatches.count(running) == 0) return false;
        }
        return true;
    });
}

LogCapture::LogCapture() {
    id_ = AddLogListener([this](LogSeverity severity, std::string_view text) {
        std::lock_guard lock(mutex_);
        lines_.push_back({severity, std::string(text)});
    });
}

// Waits for calls running on other threads before the members that the listener reaches through
// `this` are destroyed.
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

// Matches whole lines without the severity prefix: "disk" does not count "disk full".
int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const Line& line) { return line.text == text; }));
}

}  // namespace engine
