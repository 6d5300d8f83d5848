#include "engine/async_line_writer.h"

#include <cstring>
#include <system_error>

namespace engine {

AsyncLineWriter::~AsyncLineWriter() { Close(); }

bool AsyncLineWriter::Open(const std::filesystem::path& path, std::string* error) {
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
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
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

void AsyncLineWriter::Flush() {
    std::unique_lock lock(mutex_);
    if (file_ == nullptr) return;
    const std::uint64_t target = queued_;
    wake_.notify_one();
    drained_.wait(lock, [&] { return written_ >= target || file_ == nullptr; });
}

void AsyncLineWriter::Close() {
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) return;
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
        wake_.wait(lock, [&] { return stop_ || !pending_.empty(); });
        if (pending_.empty() && stop_) break;
        writing_.swap(pending_);
        const std::uint64_t batch = queued_;
        std::FILE* file = file_;
        lock.unlock();
        std::fwrite(writing_.data(), 1, writing_.size(), file);
        std::fflush(file);
        writing_.clear();
        lock.lock();
        written_ = batch;
        drained_.notify_all();
    }
}

}  // namespace engine
