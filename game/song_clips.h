#pragma once
// The music each song of a catalogue plays.
#include "level/song.h"

namespace starhop {

// Gives every song without a clip its music file under the assets, or when there is none a
// silent stand-in as long as its map plus the closing tail.
void GiveSongsClips(DataSong& catalogue, float timeCheck);

}  // namespace starhop
