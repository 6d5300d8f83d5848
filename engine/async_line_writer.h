#pragma once
// Appends text lines to a file on a thread of its own, so callers on the frame never wait for
// the disk. Lines handed over before Close() or destruction are all written.
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

class AsyncLineWriter {
public:
    AsyncLineWriter() = default;
    ~AsyncLineWriter();
    AsyncLineWriter(const AsyncLineWriter&) = delete;
    AsyncLineWriter& operator=(const AsyncLineWriter&) = delete;

    // Opens (appending, creating parent folders) the file. Returns false with `error` set on failure.
    bool Open(const std::filesystem::path& path, std::string* error = nullptr);
    [[nodiscard]] bool IsOpen() const;
    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

    // Queues one line; a newline is added. Cheap: one copy into a reused buffer.
    void Write(std::string_view line);
    // Blocks until every line queued so far is on disk.
    void Flush();
    // Writes what is queued and stops the thread.
    void Close();

private:
    void Run();

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable drained_;
    std::string pending_;
    std::string writing_;
    std::uint64_t queued_ = 0;
    std::uint64_t written_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace engine
