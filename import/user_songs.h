#pragma once
// The player's imported songs as catalogue entries, listed after the built-in ones.
#include "import/user_library.h"
#include "level/song.h"

namespace starhop {

// The catalogue entry of an imported song, its music loaded; nullopt (logged, naming the song
// and the file) when its beat text or audio is missing or unusable.
[[nodiscard]] std::optional<Song> UserSongEntry(const UserLibrary& library, const UserSong& song);

// Appends every usable imported song, numbered on from the catalogue's last index.
void AppendUserSongs(DataSong& catalogue, const UserLibrary& library);

}  // namespace starhop
