/*
 * Ties download addresses to files in the data folder and back. A name taken from an address is
 * checked and becomes a path, the path becomes a file address, and IsCacheAddress recognises such
 * addresses when they come back for reading. The checks and the escaping share one set of plain
 * bytes, so a cacheable name appears unescaped in its address.
 */
#include "resources/picture_cache_file.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "resources/file_utilities.h"

namespace starhop::picture_cache {
namespace {

bool IsPlainByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-' || c == '~';
}

}  // namespace

std::string FileNameOf(std::string_view url) {
    const std::size_t last = url.find_last_of("/\\");
    return std::string(last == std::string_view::npos ? url : url.substr(last + 1));
}

bool IsCacheableName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxNameLength && std::all_of(name.begin(), name.end(), IsPlainByte);
}

std::string CachePath(std::string_view name) {
    const std::string folder = FileUtilities::GetWritablePath("");
    if (folder.empty()) return folder;  // no data folder: no cache, and no file elsewhere
    std::string file(name);
    // The search finds .png anywhere: a.png.bak stays as it is, while a becomes a.png.
    if (file.find(".png") == std::string::npos) file += ".png";
    return folder + file;
}

std::string LocalAddress(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (char c : path) {
        if (IsPlainByte(c) || c == '/') {
            address.push_back(c);
        } else {
            // Where char is signed, a byte above 127 would be negative and index outside kHex. A
            // space, 32, becomes %20.
            const auto byte = static_cast<unsigned char>(c);
            address += {'%', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    return address;
}

bool IsCacheAddress(std::string_view url) {
    const std::string writable = FileUtilities::GetWritablePath("");
    if (writable.empty()) return false;
    const std::string folder = LocalAddress(writable);
    if (url.size() <= folder.size() || url.substr(0, folder.size()) != folder) return false;
    // The rest may hold no slash or percent sign, so the file lies directly in the folder. The 4
    // allows for an appended .png: a 200-byte name gives 204.
    const std::string_view file = url.substr(folder.size());
    // A cache file's name is a cacheable name with ".png" in it (appended or its own).
    return file.find(".png") != std::string_view::npos && file.size() <= kMaxNameLength + 4 &&
           std::all_of(file.begin(), file.end(), IsPlainByte);
}

std::size_t SweepInterruptedWrites() {
    const std::filesystem::path folder = FileUtilities::GetWritablePath("");
    if (folder.empty()) return 0;
    std::error_code ec;
    std::size_t removed = 0;
    // With ec, a folder that cannot be opened gives an empty range and the count 0.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        const std::size_t mark = name.rfind(".tmp-");
        // For a.png.tmp-123-4 the mark is at 5 and .png at 1, leaving 123 as the process id. A
        // name lacking .png is skipped too, since npos exceeds the mark.
        if (mark == std::string::npos || name.find(".png") > mark) continue;
        // The writer's own process id follows the mark: a live writer's file is left alone.
        const std::string rest = name.substr(mark + 5);
        const std::size_t dash = rest.find('-');
        if (dash == std::string::npos || dash == 0) continue;
        const std::string pid = rest.substr(0, dash);
        if (!std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        std::error_code alive;
        if (std::filesystem::exists("/proc/" + pid, alive)) continue;
        if (std::filesystem::remove(entry.path(), ec)) ++removed;
    }
    return removed;
}

}  // namespace starhop::picture_cache
