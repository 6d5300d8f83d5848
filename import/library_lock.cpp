/*
 * Takes a shared or exclusive flock on a lock file, created if absent, and ties it to an object
 * that releases it on destruction.
 */
#include "import/library_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "import/import_error.h"

namespace starhop {

std::optional<LibraryLock> LibraryLock::Lock(const std::filesystem::path& path, Mode mode, bool wait) {
    // O_CLOEXEC keeps an exec'd program from inheriting the descriptor and prolonging the lock.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw ImportError(path.string() + ": cannot open the library lock (" + std::strerror(errno) + ")");
    const int operation = (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | (wait ? 0 : LOCK_NB);
    int result = 0;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return LibraryLock(fd);
    // Saved first, since close may overwrite errno.
    const int cause = errno;
    ::close(fd);
    if (!wait && cause == EWOULDBLOCK) return std::nullopt;
    throw ImportError(path.string() + ": cannot lock the library (" + std::strerror(cause) + ")");
}

// The dereference needs wait to be true: Lock then returns a lock or throws, never nullopt.
LibraryLock LibraryLock::Hold(const std::filesystem::path& path, Mode mode) { return *Lock(path, mode, true); }

std::optional<LibraryLock> LibraryLock::TryHold(const std::filesystem::path& path, Mode mode) {
    return Lock(path, mode, false);
}

LibraryLock& LibraryLock::operator=(LibraryLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        // Without this, other's destructor would close the descriptor now owned here.
        other.fd_ = -1;
    }
    return *this;
}

LibraryLock::~LibraryLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor lets go of the lock
}

}  // namespace starhop
