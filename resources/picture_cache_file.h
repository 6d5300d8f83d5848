#pragma once
// Names of the local picture cache. A cached picture is the PNG file <data folder>/<name>, with
// ".png" appended when the name does not contain it; it is read back through a file:// address.
//
// The name is the last part of a download address, so it comes from outside. Only names of
// 1 to 200 letters, digits, '.', '_', '-' and '~' are cached: they cannot climb out of the
// folder, need no escaping in a file:// address, and leave room for the writer's temporary
// suffix. Other addresses (a query "?v=2", a trailing "/", "%20") are downloaded every time.
#include <string>
#include <string_view>

namespace starhop::picture_cache {

inline constexpr std::size_t kMaxNameLength = 200;

// The last part of the address after turning '\' and '/' into separators ("" after a final '/').
[[nodiscard]] std::string FileNameOf(std::string_view url);
[[nodiscard]] bool IsCacheableName(std::string_view name);
// <data folder>/<name>[.png]; meaningful for cacheable names only; empty without a data folder.
[[nodiscard]] std::string CachePath(std::string_view name);
// "file://" + the path, with every byte outside letters, digits and "-._~/" percent-escaped.
[[nodiscard]] std::string LocalAddress(std::string_view path);
// Whether `url` is the file:// address of a cacheable name's cache file: the only local
// addresses a download may read.
[[nodiscard]] bool IsCacheAddress(std::string_view url);
// Removes the temporary files ("<cache file>.tmp-<pid>-<n>") of writes that a process, no longer
// running, did not finish; returns how many went.
std::size_t SweepInterruptedWrites();

}  // namespace starhop::picture_cache
