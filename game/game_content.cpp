/*
 * Loads the game's content in a fixed order: tuning, look, economy, then songs. Each step stops
 * the load with nullopt if its asset can't be read or parsed. Later steps lean on earlier ones:
 * the economy is checked against the look, and the songs' clips need a value from the tuning.
 */
#include "game/game_content.h"

#include "engine/json_reader.h"
#include "engine/log.h"
#include "engine/text_assets.h"
#include "game/catalogue_check.h"
#include "game/song_clips.h"
#include "import/user_songs.h"

namespace starhop {

std::string CheckLooksOffered(const Economy& economy, const LevelLook& look) {
    for (const LookOffer& skin : economy.skins) {
        // Skins are tested before worlds and the first miss returns, so if one of each is missing,
        // only the skin is named.
        if (look.skins.count(skin.id) == 0) return "skin \"" + skin.id + "\" is not among the skins of level/look.json";
    }
    for (const LookOffer& world : economy.worlds) {
        if (look.themes.count(world.id) == 0)
            return "world \"" + world.id + "\" is not among the themes of level/look.json";
    }
    return {};
}

std::optional<GameContent> LoadGameContent(std::string* error) {
    GameContent content;
    std::optional<engine::TextAsset> tuningText = engine::LoadTextAsset("level/tuning.json", error);
    if (!tuningText) return std::nullopt;
    try {
        content.tuning = ReadLevelTuning(tuningText->text, "level/tuning.json");
    } catch (const engine::JsonError& e) {
        // The caller may pass null for the error text, so each write to it is guarded.
        if (error != nullptr) *error = e.what();
        return std::nullopt;
    }
    std::optional<engine::TextAsset> lookText = engine::LoadTextAsset("level/look.json", error);
    if (!lookText) return std::nullopt;
    try {
        content.look = ReadLevelLook(lookText->text, "level/look.json");
    } catch (const engine::JsonError& e) {
        if (error != nullptr) *error = e.what();
        return std::nullopt;
    }
    std::optional<engine::TextAsset> economyText = engine::LoadTextAsset("progress/economy.json", error);
    if (!economyText) return std::nullopt;
    try {
        content.economy = std::make_shared<const Economy>(ReadEconomy(economyText->text, "progress/economy.json"));
    } catch (const engine::JsonError& e) {
        if (error != nullptr) *error = e.what();
        return std::nullopt;
    }
    // Runs only after both records are set, since it dereferences the two.
    if (std::string missing = CheckLooksOffered(*content.economy, *content.look); !missing.empty()) {
        if (error != nullptr) *error = "progress/economy.json: " + missing;
        return std::nullopt;
    }
    std::optional<DataSong> catalogue = LoadDataSong("songs/catalogue.json", error);
    if (!catalogue) return std::nullopt;
    // Checked once here so a bad song is known before anyone picks it; its level says so too.
    if (const std::string problems = CheckCatalogue(*catalogue); !problems.empty()) {
        // A bad song is logged but doesn't stop the load, and it stays in the catalogue.
        engine::LogError("songs/catalogue.json: songs that cannot be played:\n" + problems);
    }
    // Comes before the player's songs are appended, so only the built-in songs pass through this
    // step and the check above.
    GiveSongsClips(*catalogue, content.tuning.timeCheck);
    AppendUserSongs(*catalogue, UserLibrary());
    // The catalogue becomes shared and const here, so changes to the list have to come before this
    // line.
    content.catalogue = std::make_shared<const DataSong>(std::move(*catalogue));
    return content;
}

}  // namespace starhop
