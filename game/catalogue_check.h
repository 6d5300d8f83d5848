#pragma once
// A catalogue's songs checked before they are offered.
#include <string>

#include "level/song.h"

namespace starhop {

// Checks every song's beat data; empty when all are playable, else one line per bad song.
[[nodiscard]] std::string CheckCatalogue(const DataSong& catalogue);

}  // namespace starhop
