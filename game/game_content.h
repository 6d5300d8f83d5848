#pragma once
// What the game's scenes are built from: the level tuning, the level's look and the song
// catalogue under assets/.
#include <memory>
#include <optional>
#include <string>

#include "game/level_look.h"
#include "game/level_tuning.h"
#include "level/song.h"

namespace starhop {

struct GameContent {
    LevelTuning tuning;
    // The level's look (assets/level/look.json); without it the level is built bare.
    std::optional<LevelLook> look;
    std::shared_ptr<const DataSong> catalogue;
};

// Reads assets/level/tuning.json, assets/level/look.json and assets/songs/catalogue.json, gives
// every song a clip (GiveSongsClips) and lists the player's imported songs after the built-in
// ones. nullopt with `error` naming the file, key or song when something cannot be
// used.
[[nodiscard]] std::optional<GameContent> LoadGameContent(std::string* error);

}  // namespace starhop
