/*
 * Appends lines to a file from a background thread so that callers do not wait for the disk. Write
 * and Replace only change a pending buffer under the mutex; Run swaps that buffer out and writes
 * it with the mutex released. The counters queued_ and written_ let Flush wait for everything
 * queued before it. Open starts the thread, and Close drains the buffer, joins the thread and
 * closes the file.
 */
#include "engine/async_line_writer.h"

#include <unistd.h>

#include <cstring>
#include <system_error>
#include <utility>

namespace engine {

AsyncLineWriter::~AsyncLineWriter() { Close(); }

bool AsyncLineWriter::Open(const std::filesystem::path& path, std::string* error) {
    // Any earlier thread must be joined first, since assigning to a joinable std::thread
    // terminates the program.
    Close();
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) {
        if (error != nullptr) *error = "cannot open " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    std::lock_guard lock(mutex_);
    path_ = path;
    file_ = file;
    size_ = std::filesystem::file_size(path, ec);
    // An unknown size counts as empty, which only delays the first rotation.
    if (ec) size_ = 0;
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void AsyncLineWriter::SetRotation(LineRotation rotation) {
    std::lock_guard lock(mutex_);
    rotation_ = rotation;
}

// Runs on the writer thread and may return null. With three kept files, ".3" is deleted, ".2"
// becomes ".3", ".1" becomes ".2" and the current file becomes ".1".
std::FILE* AsyncLineWriter::Rotate(std::FILE* file, LineRotation rotation) const {
    std::fclose(file);
    std::error_code ec;
    const auto numbered = [this](int n) { return std::filesystem::path(path_.string() + "." + std::to_string(n)); };
    if (rotation.keptFiles <= 0) {
        std::filesystem::remove(path_, ec);
    } else {
        std::filesystem::remove(numbered(rotation.keptFiles), ec);
        // Goes from the highest number down so that no rename overwrites a file that has yet to
        // move.
        for (int n = rotation.keptFiles - 1; n >= 1; --n) std::filesystem::rename(numbered(n), numbered(n + 1), ec);
        std::filesystem::rename(path_, numbered(1), ec);
    }
    return std::fopen(path_.c_str(), "ab");
}

bool AsyncLineWriter::IsOpen() const {
    std::lock_guard lock(mutex_);
    return file_ != nullptr;
}

void AsyncLineWriter::Write(std::string_view line) {
    bool wasEmpty = false;
    {
        std::lock_guard lock(mutex_);
        if (file_ == nullptr) return;
        wasEmpty = pending_.empty();
        pending_.append(line);
        pending_.push_back('\n');
        ++queued_;
    }
    if (wasEmpty) wake_.notify_one();  // the writer only sleeps when nothing is pending
}

void AsyncLineWriter::Replace(std::string lines) {
    {
        std::lock_guard lock(mutex_);
        if (file_ == nullptr) return;
        // Lines still pending are discarded too. The text is written as given, without an added
        // newline.
        pending_ = std::move(lines);
        truncate_ = true;
        ++queued_;
    }
    wake_.notify_one();
}

void AsyncLineWriter::Flush() {
    std::unique_lock lock(mutex_);
    if (file_ == nullptr) return;
    // Fixed at entry, so lines queued later by other threads do not prolong the wait. A file lost
    // in rotation also ends it.
    const std::uint64_t target = queued_;
    wake_.notify_one();
    drained_.wait(lock, [&] { return written_ >= target || file_ == nullptr; });
}

void AsyncLineWriter::Close() {
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) return;
        // Set under the mutex, so the writer cannot miss it between testing its condition and
        // going to sleep.
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    std::lock_guard lock(mutex_);
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    drained_.notify_all();
}

void AsyncLineWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !pending_.empty() || truncate_; });
        // Stopping waits until nothing is pending, so lines queued before Close are still handled.
        if (pending_.empty() && !truncate_ && stop_) break;
        const bool truncate = std::exchange(truncate_, false);
        // writing_ was cleared after the last batch, so pending_ becomes empty and reuses its
        // capacity.
        writing_.swap(pending_);
        const std::uint64_t batch = queued_;
        std::FILE* file = file_;
        const LineRotation rotation = rotation_;
        // While the thread runs, only it touches writing_ and size_, so both can be used unlocked.
        lock.unlock();
        if (truncate && file != nullptr) {
            std::fflush(file);
            // The file is in append mode, so the next write lands at the new end, offset 0.
            if (::ftruncate(::fileno(file), 0) == 0) size_ = 0;
        }
        // With a limit of 1000, a file of 900 bytes and a batch of 200 rotate first, as 1100
        // exceeds it. A batch is not split, and an empty file takes even an oversized one.
        if (rotation.maxBytes > 0 && size_ > 0 && size_ + writing_.size() > rotation.maxBytes) {
            file = Rotate(file, rotation);
            // Besides starting the new count, zero keeps a failed reopen from passing a null file
            // to Rotate later.
            size_ = 0;
            lock.lock();
            file_ = file;  // lines are dropped from here on if the new file could not be made
            lock.unlock();
        }
        if (file != nullptr) {
            std::fwrite(writing_.data(), 1, writing_.size(), file);
            std::fflush(file);
            size_ += writing_.size();
        }
        writing_.clear();
        lock.lock();
        // Advanced even when there was no file to write to, so a waiting Flush is released.
        written_ = batch;
        drained_.notify_all();
    }
}

}  // namespace engine
