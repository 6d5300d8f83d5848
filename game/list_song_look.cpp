/*
 * Turns the song list's JSON settings into a ListSongLook, from a given text or the asset.
 */
#include "game/list_song_look.h"

#include "game/look_asset.h"

namespace starhop {

ListSongLook ReadListSongLook(std::string_view text, std::string_view source) {
    return engine::ReadJsonRecord<ListSongLook>(text, source);
}

ListSongLook LoadListSongLook() { return LoadLookAsset<ListSongLook>(kListSongLookAsset, "song list"); }

}  // namespace starhop
