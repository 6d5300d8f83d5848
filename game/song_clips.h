#pragma once
// The music each song of a catalogue plays.
#include "level/song.h"

namespace starhop {

// Gives every song without a clip its music, streamed from the Ogg file its `audio` names under
// the assets. A song whose file is missing or damaged gets no clip and an `audioError` naming the
// song and the file (logged); a song that names no file gets a silent stand-in as long as its map
// plus the closing tail.
void GiveSongsClips(DataSong& catalogue, float timeCheck);

}  // namespace starhop
