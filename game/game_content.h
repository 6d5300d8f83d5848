#pragma once
// What the game's scenes are built from: the level tuning, the level's look and the song
// catalogue under assets/.
#include <memory>
#include <optional>
#include <string>

#include "game/level_look.h"
#include "game/level_tuning.h"
#include "level/song.h"
#include "progress/economy.h"

namespace starhop {

struct GameContent {
    LevelTuning tuning;
    // The level's look (assets/level/look.json); without it the level is built bare.
    std::optional<LevelLook> look;
    std::shared_ptr<const DataSong> catalogue;
    // What diamonds buy and what the days give (assets/progress/economy.json).
    std::shared_ptr<const Economy> economy;
};

// The economy's looks must all be in the level's look: a skin among its skins, a world among its
// themes. Empty when they are, else a line naming the first one missing.
[[nodiscard]] std::string CheckLooksOffered(const Economy& economy, const LevelLook& look);

// Reads assets/level/tuning.json, assets/level/look.json, assets/progress/economy.json and
// assets/songs/catalogue.json, gives
// every song a clip (GiveSongsClips) and lists the player's imported songs after the built-in
// ones. nullopt with `error` naming the file, key or song when something cannot be
// used.
[[nodiscard]] std::optional<GameContent> LoadGameContent(std::string* error);

}  // namespace starhop
