#pragma once
// A song's content id: the SHA-256 of what its level is made of (the beat times and the least
// distance between jump beats) and of its music file. Device and server compute it the same way,
// so a run names its song whatever the catalogue order or the song's title.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace starhop {

[[nodiscard]] std::string SongContentId(std::string_view beatTimes, float distanceBeat, std::string_view audioSha256);

// The SHA-256 (hex) of a music file; nullopt with `error` naming the file when it cannot be read.
[[nodiscard]] std::optional<std::string> AudioSha256(const std::filesystem::path& file, std::string* error);

}  // namespace starhop
