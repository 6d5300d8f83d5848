#pragma once
// Writes picture cache files on a thread of its own: a download's bytes go to disk as they came,
// and the frame that received them never waits for the disk. Files handed over are all written
// before Flush() returns and before the writer is destroyed; each replaces its file as a whole,
// so a reader finds either the old file, none, or the new one.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/texture2d.h"

namespace starhop {

class PictureCacheWriter {
public:
    PictureCacheWriter() = default;
    ~PictureCacheWriter();
    PictureCacheWriter(const PictureCacheWriter&) = delete;
    PictureCacheWriter& operator=(const PictureCacheWriter&) = delete;

    // Queues the bytes for `path` (an absolute path); a later Save of the same path wins.
    void Save(std::string path, std::vector<std::uint8_t> bytes);
    // Queues the PNG encoding of the picture, which the writer's thread makes.
    void Save(std::string path, std::shared_ptr<const engine::Texture2D> picture);
    // Waits until every file handed over so far is written (or has failed, logged).
    void Flush();

private:
    struct Job {
        std::string path;
        std::vector<std::uint8_t> bytes;
        std::shared_ptr<const engine::Texture2D> picture;  // encoded first, when set
    };
    void Queue(Job job);
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    bool writing_ = false;
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace starhop
