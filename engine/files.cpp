/*
 * Wraps std::filesystem, streams and POSIX calls so that failures become a false return with a
 * readable message, built by Fail. Writing takes the longest path: WriteAll fills a fresh
 * temporary file, which is flushed, closed and renamed over the target, and unlinked when one of
 * those steps fails.
 */
#include "engine/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace engine {
namespace {

// Builds a message such as "cannot read a.txt: is a folder" and returns false, so callers can
// report and leave in one return statement; a null error drops the message.
bool Fail(std::string* error, std::string_view what, const std::filesystem::path& path, std::string_view reason) {
    if (error != nullptr) {
        *error = std::string(what) + " " + path.string() + ": " + std::string(reason);
    }
    return false;
}

// write may take fewer bytes than offered, so the written part is cut off the front and the rest
// offered again: of 10 bytes with 4 taken, the next call gets 6.
bool WriteAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            // A signal interrupted the call before it wrote a byte, so the same bytes are tried
            // again.
            if (errno == EINTR) continue;
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

bool ReadFile(const std::filesystem::path& path, std::string& contents, std::string* error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return Fail(error, "cannot read", path, "is a folder");
    std::ifstream stream(path, std::ios::binary);
    if (!stream) return Fail(error, "cannot read", path, std::strerror(errno));
    contents.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    if (stream.bad()) return Fail(error, "cannot read", path, "read error");
    return true;
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view contents, std::string* error) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temp = path;
    // The process id and a counter give concurrent writers, in this process or another, separate
    // temporary names; staying in the target's folder keeps the rename on one file system.
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(error, "cannot write", path, std::strerror(errno));
    const bool written = WriteAll(fd, contents) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temp.c_str());
        return Fail(error, "cannot write", path, std::strerror(written ? errno : savedErrno));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int renameErrno = errno;
        ::unlink(temp.c_str());
        return Fail(error, "cannot write", path, std::strerror(renameErrno));
    }
    // The rename itself is durable only once the folder is flushed.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new contents are in place by now, so failing to open the folder does not turn the result
    // into a failure.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool FileExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool DirectoryExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool CreateDirectories(const std::filesystem::path& path, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return Fail(error, "cannot create folder", path, ec.message());
    if (!DirectoryExists(path)) return Fail(error, "cannot create folder", path, "a file is in the way");
    return true;
}

bool ListDirectory(const std::filesystem::path& path, std::vector<std::filesystem::path>& entries, std::string* error) {
    entries.clear();
    std::error_code ec;
    std::filesystem::directory_iterator it(path, ec);
    if (ec) return Fail(error, "cannot list", path, ec.message());
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return Fail(error, "cannot list", path, ec.message());
        entries.push_back(it->path());
    }
    // A failed increment turns the iterator into the end iterator, which leaves the loop, so its
    // error is picked up here.
    if (ec) return Fail(error, "cannot list", path, ec.message());
    std::sort(entries.begin(), entries.end());
    return true;
}

bool DeleteFile(const std::filesystem::path& path, std::string* error) {
    std::error_code ec;
    if (DirectoryExists(path)) return Fail(error, "cannot delete", path, "is a folder");
    // remove reports a missing path through its return value and leaves ec clear, which is why
    // deleting nothing succeeds.
    std::filesystem::remove(path, ec);
    if (ec) return Fail(error, "cannot delete", path, ec.message());
    return true;
}

bool DeleteDirectory(const std::filesystem::path& path, std::string* error) {
    std::error_code ec;
    if (FileExists(path)) return Fail(error, "cannot delete folder", path, "is a file");
    std::filesystem::remove_all(path, ec);
    if (ec) return Fail(error, "cannot delete folder", path, ec.message());
    return true;
}

}  // namespace engine
