#pragma once
// Objects kept across scene loads, so the song list and the levels report through the same
// started services and play through one sound holder. The start-up services: the
// remote-config/analytics/messaging wrapper with its three modules on, the analytics dispatcher,
// the user-property tracker, the attribution service, the start-up manager with the build
// settings asset, the note that progress cannot be saved, and the developer console.
#include <memory>

#include "level/song.h"

namespace starhop {

// Creates them once; a second call (the start-up scene opened again) does nothing.
void EnsureStartupServices();

// Creates the persistent sound holder with the catalogue, unless one is alive already.
void EnsureSoundManager(const std::shared_ptr<const DataSong>& catalogue);

}  // namespace starhop
