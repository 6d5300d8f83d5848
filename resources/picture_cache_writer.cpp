/*
 * Runs a first-in, first-out queue with one worker thread, so saves of the same path reach the
 * disk in the order they were queued. The mutex guards the queue and both flags but is released
 * during encoding and writing, so Queue does not wait for the disk.
 */
#include "resources/picture_cache_writer.h"

#include "resources/file_utilities.h"

namespace starhop {

PictureCacheWriter::~PictureCacheWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void PictureCacheWriter::Save(std::string path, std::vector<std::uint8_t> bytes) {
    Queue(Job{std::move(path), std::move(bytes), nullptr});
}

void PictureCacheWriter::Save(std::string path, std::shared_ptr<const engine::Texture2D> picture) {
    Queue(Job{std::move(path), {}, std::move(picture)});
}

void PictureCacheWriter::Queue(Job job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
        // The thread starts with the first job and blocks on the mutex until this scope ends.
        if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
}

void PictureCacheWriter::Flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

void PictureCacheWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        // Stopping still writes what was handed over: a picture downloaded is not fetched twice.
        if (queue_.empty()) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        // Set before unlocking, so Flush does not mistake an empty queue for finished work while
        // this job is still being written.
        writing_ = true;
        lock.unlock();
        if (job.picture) job.bytes = job.picture->EncodeToPNG();
        (void)FileUtilities::SaveFileOtherThread(job.bytes, job.path);  // a failure is logged by the save
        lock.lock();
        writing_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
}

}  // namespace starhop
