#pragma once
// Advisory file locks (flock) that keep concurrent imports from the game and the tool from
// losing each other's songs: every writer holds the writers' lock shared while it works, and the
// catalogue lock exclusively from reloading the catalogue to renaming the new one into place.
// A process that dies lets go of its locks with it, so a lock never outlives its holder.
#include <filesystem>
#include <optional>

namespace starhop {

class LibraryLock {
public:
    enum class Mode { Shared, Exclusive };

    // Waits until the lock on `path` (created when missing) is held. Throws ImportError when the
    // file cannot be opened or locked.
    [[nodiscard]] static LibraryLock Hold(const std::filesystem::path& path, Mode mode);
    // The lock when no one else holds it in a conflicting mode, nullopt otherwise.
    [[nodiscard]] static std::optional<LibraryLock> TryHold(const std::filesystem::path& path, Mode mode);

    LibraryLock(LibraryLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    LibraryLock& operator=(LibraryLock&& other) noexcept;
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;
    ~LibraryLock();

private:
    explicit LibraryLock(int fd) : fd_(fd) {}
    [[nodiscard]] static std::optional<LibraryLock> Lock(const std::filesystem::path& path, Mode mode, bool wait);
    int fd_ = -1;
};

}  // namespace starhop
