#pragma once
// The game's three scenes: the loading scene (build index 0), the song list "ListSong" (1) and
// the level "MainGameTheme1" (2), assembled from the tuning and the catalogue under assets/.
#include <memory>
#include <optional>
#include <string>

#include "game/level_tuning.h"
#include "level/song.h"
#include "screens/scene_flow.h"

namespace starhop {

struct GameContent {
    LevelTuning tuning;
    std::shared_ptr<const DataSong> catalogue;
};


// Reads assets/level/tuning.json and assets/songs/catalogue.json, gives every song a clip
// (GiveSongsClips) and lists the player's imported songs after the built-in ones. nullopt with `error`
// naming the file, key or song when something cannot be used.
[[nodiscard]] std::optional<GameContent> LoadGameContent(std::string* error);

// Gives every song without a clip its music file under the assets, or when there is none a
// silent stand-in as long as its map plus the closing tail.
void GiveSongsClips(DataSong& catalogue, float timeCheck);

// Checks every song's beat data; empty when all are playable, else one line per bad song.
[[nodiscard]] std::string CheckCatalogue(const DataSong& catalogue);

// Registers the three scenes with the scene manager.
void RegisterScenes(std::shared_ptr<const GameContent> content);

// Builds the level scene into the scene being loaded.
void BuildLevelScene(const GameContent& content);

// Creates the persistent sound holder with the catalogue, unless one is alive already.
void EnsureSoundManager(const std::shared_ptr<const DataSong>& catalogue);

}  // namespace starhop
