#pragma once
// Appends text lines to a file on a thread of its own, so callers on the frame never wait for
// the disk. Lines handed over before Close() or destruction are all written.
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

// When a file would grow past `maxBytes` it is renamed "<name>.1" (the older ones moving on to
// "<name>.2" and so on, the oldest beyond `keptFiles` removed) and a new file begun.
struct LineRotation {
    std::uintmax_t maxBytes = 0;  // 0: never rotate
    int keptFiles = 0;
};

// Records that a long session keeps writing: bounded on disk to (1 + kept) × 8 MiB.
inline constexpr LineRotation kRecordRotation{std::uintmax_t{8} << 20U, 3};

class AsyncLineWriter {
public:
    AsyncLineWriter() = default;
    ~AsyncLineWriter();
    AsyncLineWriter(const AsyncLineWriter&) = delete;
    AsyncLineWriter& operator=(const AsyncLineWriter&) = delete;

    // Opens (appending, creating parent folders) the file. Returns false with `error` set on failure.
    bool Open(const std::filesystem::path& path, std::string* error = nullptr);
    // Applies from the next line on.
    void SetRotation(LineRotation rotation);
    [[nodiscard]] bool IsOpen() const;
    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

    // Queues one line; a newline is added. Cheap: one copy into a reused buffer.
    void Write(std::string_view line);
    // Empties the file and writes `lines` (each ending in a newline) in its place, after the
    // lines already written; lines queued and not yet written are dropped with the old content.
    void Replace(std::string lines);
    // Blocks until every line queued so far is on disk.
    void Flush();
    // Writes what is queued and stops the thread.
    void Close();

private:
    void Run();
    // On the writer thread: closes, shifts the kept files and reopens; null when that failed.
    [[nodiscard]] std::FILE* Rotate(std::FILE* file, LineRotation rotation) const;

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
    LineRotation rotation_;
    bool truncate_ = false;    // the next batch replaces the file's content
    std::uintmax_t size_ = 0;  // of the current file, kept by the writer thread
    std::thread thread_;
};

}  // namespace engine
