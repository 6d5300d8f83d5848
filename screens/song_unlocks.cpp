/*
 * Works in two passes over the catalogue: the first makes each song's id equal its index, the
 * second compares each stored unlock kind with the listed one and writes only the differences. A
 * second run on the same data therefore changes nothing.
 */
#include "screens/song_unlocks.h"

#include <memory>
#include <string>

#include "engine/log.h"
#include "level/sound_manager.h"
#include "screens/player_progress_controller.h"

namespace starhop {

void SyncUnlockKindsWithCatalogue() {
    SoundManager* sound = SoundManager::Instance();
    if (sound == nullptr || !sound->dataSong) {
        engine::LogError("unlock kinds: no song catalogue to reset them from");
        return;
    }
    const DataSong& songs = *sound->dataSong;
    bool numbered = true;
    for (std::size_t i = 0; i < songs.songs.size(); ++i)
        numbered = numbered && songs.songs[i].id == static_cast<int>(i);
    if (!numbered) {
        // The catalogue is shared read-only; the holder gets a renumbered copy (clips are shared).
        auto renumbered = std::make_shared<DataSong>(songs);
        for (std::size_t i = 0; i < renumbered->songs.size(); ++i) renumbered->songs[i].id = static_cast<int>(i);
        // This may release the old catalogue, leaving `songs` dangling, so the second pass takes a
        // fresh reference.
        sound->dataSong = renumbered;
    }
    const DataSong& catalogue = *sound->dataSong;
    for (std::size_t i = 0; i < catalogue.songs.size(); ++i) {
        const int song = static_cast<int>(i);
        const TypeSong listed = catalogue.songs[i].typeSong;
        const std::string stored = PlayerProgressController::storedTypeName(song);
        // The check for an empty name keeps a song that was never stored from passing as unlocked,
        // whatever getTypeMusic answers for it.
        const bool unlockedBefore =
            !stored.empty() && PlayerProgressController::getTypeMusic(song) == TypeSong::Default;
        if (listed == TypeSong::Ad && unlockedBefore) continue;
        // Stored Ad but listed Default becomes Default; stored Default but listed Ad was skipped
        // above.
        if (stored != TypeSongName(listed)) PlayerProgressController::setTypeMusic(song, listed);
    }
}

}  // namespace starhop
