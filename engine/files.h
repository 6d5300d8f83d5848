#pragma once
// Whole-file helpers. Every failure comes back as false with a message naming the path; nothing
// here logs, so callers choose how to report.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

[[nodiscard]] bool ReadFile(const std::filesystem::path& path, std::string& contents, std::string* error = nullptr);
// Writes through a temporary file in the same folder, flushed to disk and renamed over `path`,
// so a reader (or a crash) sees either the old contents or the new, never a torn file.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view contents, std::string* error = nullptr);
[[nodiscard]] bool FileExists(const std::filesystem::path& path);
[[nodiscard]] bool DirectoryExists(const std::filesystem::path& path);
bool CreateDirectories(const std::filesystem::path& path, std::string* error = nullptr);
// Entries of a folder (files and folders), sorted by name; false when it cannot be read.
[[nodiscard]] bool ListDirectory(const std::filesystem::path& path, std::vector<std::filesystem::path>& entries,
                                 std::string* error = nullptr);
// Deleting what does not exist succeeds.
bool DeleteFile(const std::filesystem::path& path, std::string* error = nullptr);
bool DeleteDirectory(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace engine
