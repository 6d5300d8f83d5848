#include "game/list_song_look.h"

#include <optional>

#include "engine/log.h"
#include "engine/text_assets.h"

namespace starhop {

ListSongLook ReadListSongLook(std::string_view text, std::string_view source) {
    return engine::ReadJsonRecord<ListSongLook>(text, source);
}

ListSongLook LoadListSongLook() {
    std::string error;
    std::optional<engine::TextAsset> text = engine::LoadTextAsset(kListSongLookAsset, &error);
    if (!text) {
        engine::LogError("song list: " + error + "; the built-in look is used");
        return {};
    }
    try {
        return ReadListSongLook(text->text, kListSongLookAsset);
    } catch (const engine::JsonError& e) {
        engine::LogError(std::string("song list: ") + e.what() + "; the built-in look is used");
        return {};
    }
}

}  // namespace starhop
