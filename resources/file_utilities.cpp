/*
 * Maps caller paths to real ones, moves whole files between memory and disk, and enciphers or
 * deciphers save texts. Methods with an isAbsolutePath flag go through Resolve first, which
 * confines relative paths to the data folder. Both save methods end in one helper that makes the
 * parent folder and replaces the file atomically. File system errors are logged here and reach the
 * caller only as none or false.
 */
#include "resources/file_utilities.h"

#include <filesystem>

#include "engine/application.h"
#include "engine/files.h"
#include "engine/log.h"
#include "resources/encryption.h"
#include "resources/save_text_key.h"

namespace starhop {
namespace {

namespace fs = std::filesystem;

// A relative path of outside origin must stay inside the data folder.
bool StaysInside(const fs::path& relative) {
    // A root name without a root directory, such as C:notes on Windows, is not absolute, yet would
    // still lead away from the data folder.
    if (relative.is_absolute() || relative.has_root_name()) return false;
    for (const fs::path& part : relative) {
        // Whole components are compared, so a..b/c passes, while a/../b is refused even though it
        // would end up inside.
        if (part == "..") return false;
    }
    return true;
}

// An absolute path skips the containment check, so a caller passing true answers for where it
// points.
std::optional<fs::path> Resolve(std::string_view filePath, bool isAbsolutePath) {
    if (filePath.empty()) return std::nullopt;
    if (isAbsolutePath) return fs::path(filePath);
    if (!StaysInside(fs::path(filePath))) {
        engine::LogWarning("Refused a path that leaves the data folder: " + std::string(filePath));
        return std::nullopt;
    }
    std::string path = FileUtilities::GetWritablePath(filePath);
    if (path.empty()) return std::nullopt;  // no data folder: nothing is kept
    return fs::path(std::move(path));
}

bool EnsureParentFolder(const fs::path& path) {
    const fs::path parent = path.parent_path();
    if (parent.empty() || engine::DirectoryExists(parent)) return true;
    std::string error;
    if (engine::CreateDirectories(parent, &error)) return true;
    engine::LogError(error);
    return false;
}

std::optional<std::string> Save(std::span<const std::uint8_t> bytes, const fs::path& path) {
    if (!EnsureParentFolder(path)) return std::nullopt;
    std::string error;
    // The view carries its length, so zero bytes in the data do not cut it short.
    const std::string_view contents(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!engine::WriteFileAtomic(path, contents, &error)) {
        engine::LogError(error);
        return std::nullopt;
    }
    return path.string();
}

}  // namespace

std::string FileUtilities::ENCYPT_GAME_KEY() { return SaveTextKey::Current(); }

std::string FileUtilities::GetWritableFolder() { return engine::Application::persistentDataPath(); }

std::string FileUtilities::GetWritablePath(std::string_view relativeFilePath) {
    // Without a folder, "/" + name would be a file at the root of the disk.
    std::string folder = GetWritableFolder();
    if (folder.empty()) return folder;
    // An empty argument gives the folder with its closing slash, a form the picture cache uses as
    // a prefix.
    return folder + "/" + std::string(relativeFilePath);
}

void FileUtilities::CreateDirectory(std::string_view folder) {
    const auto path = Resolve(folder, false);
    if (!path || engine::DirectoryExists(*path)) return;
    std::string error;
    if (!engine::CreateDirectories(*path, &error)) engine::LogError(error);
}

std::optional<std::vector<std::uint8_t>> FileUtilities::LoadFile(std::string_view filePath, bool isAbsolutePath) {
    const auto path = Resolve(filePath, isAbsolutePath);
    if (!path || !engine::FileExists(*path)) return std::nullopt;
    std::string contents;
    std::string error;
    if (!engine::ReadFile(*path, contents, &error)) {
        engine::LogError(error);
        return std::nullopt;
    }
    // An empty file that was read gives an engaged, empty vector, distinct from none.
    return std::vector<std::uint8_t>(contents.begin(), contents.end());
}

std::optional<std::vector<std::string>> FileUtilities::GetFiles(std::string_view directoryPath, bool isAbsolutePath) {
    const auto path = Resolve(directoryPath, isAbsolutePath);
    if (!path || !engine::DirectoryExists(*path)) return std::nullopt;
    std::vector<fs::path> entries;
    std::string error;
    if (!engine::ListDirectory(*path, entries, &error)) {
        engine::LogError(error);
        return std::nullopt;
    }
    std::vector<std::string> files;
    for (const fs::path& entry : entries) {
        if (engine::FileExists(entry)) files.push_back(entry.string());
    }
    return files;
}

bool FileUtilities::IsFileExist(std::string_view filePath, bool isAbsolutePath) {
    const auto path = Resolve(filePath, isAbsolutePath);
    // The query has a side effect: after a false for a merely absent file, its folder is in place
    // for a later save. A folder that cannot be made also reads as false.
    if (!path || !EnsureParentFolder(*path)) return false;
    return engine::FileExists(*path);
}

std::optional<std::string> FileUtilities::SaveFile(std::span<const std::uint8_t> bytes, std::string_view filePath,
                                                   bool isAbsolutePath, bool /*isSaveResource*/) {
    const auto path = Resolve(filePath, isAbsolutePath);
    if (!path) return std::nullopt;
    return Save(bytes, *path);
}

std::optional<std::string> FileUtilities::SaveFileOtherThread(std::span<const std::uint8_t> bytes,
                                                              std::string_view filePath) {
    // Bypasses Resolve, so no containment check applies and the data folder is not looked up; the
    // picture cache writer calls this from its own thread.
    if (filePath.empty()) return std::nullopt;
    return Save(bytes, fs::path(filePath));
}

bool FileUtilities::DeleteFile(std::string_view filePath, bool isAbsolutePath) {
    const auto path = Resolve(filePath, isAbsolutePath);
    if (!path || !engine::FileExists(*path)) return false;
    std::string error;
    if (!engine::DeleteFile(*path, &error)) {
        engine::LogError(error);
        return false;
    }
    return true;
}

std::string FileUtilities::EncodeData(std::string_view rawText) {
    if (!IS_ENCYPT_GAME) return std::string(rawText);
    return Encryption::Encrypt(rawText, ENCYPT_GAME_KEY());
}

std::string FileUtilities::DecodeData(std::string_view encodeText) {
    if (!IS_ENCYPT_GAME) return std::string(encodeText);
    std::string fallback;
    // Decrypt returns empty text on failure, so the returned string alone could not tell a failure
    // from an enciphered empty text. Only a failure report fills fallback; an earlier success
    // report changes nothing.
    std::string decoded = Encryption::Decrypt(encodeText, ENCYPT_GAME_KEY(), [&](bool success) {
        if (!success) fallback = std::string(encodeText);
    });
    return fallback.empty() ? decoded : fallback;
}

}  // namespace starhop
