#pragma once
// The content id of a catalogue song (built in or imported), as the score server knows it.
#include <optional>
#include <string>

#include "level/song.h"

namespace starhop {

// nullopt with `error` naming the song and its music file when the file cannot be read.
[[nodiscard]] std::optional<std::string> ContentIdOfSong(const Song& song, std::string* error);

}  // namespace starhop
