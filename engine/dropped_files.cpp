/*
 * A queue of paths behind one mutex, which each function holds for its whole body.
 */
#include "engine/dropped_files.h"

#include <mutex>

namespace engine {

namespace {
std::mutex& Lock() {
    // Built on first use, so it is ready even for a call made during static initialization.
    static std::mutex lock;
    return lock;
}
std::vector<std::filesystem::path>& Pending() {
    static std::vector<std::filesystem::path> pending;
    return pending;
}
}  // namespace

void AddDroppedFile(std::filesystem::path path) {
    const std::scoped_lock guard(Lock());
    Pending().push_back(std::move(path));
}

std::vector<std::filesystem::path> TakeDroppedFiles() {
    const std::scoped_lock guard(Lock());
    std::vector<std::filesystem::path> taken;
    // Swapping empties the queue under the lock, so each added path is handed out once.
    taken.swap(Pending());
    return taken;
}

bool HasDroppedFiles() {
    const std::scoped_lock guard(Lock());
    return !Pending().empty();
}

}  // namespace engine
