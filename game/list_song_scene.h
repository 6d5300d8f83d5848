#pragma once
// The song list scene: the list container with its entries, the header with the previewed
// song, the privacy-policy button and the loading overlay, in the look of game/list_song_look.h.
#include "game/game_content.h"
#include "game/list_song_look.h"

namespace starhop {

void BuildListSongScene(const GameContent& content);

}  // namespace starhop
