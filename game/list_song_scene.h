#pragma once
// The song list scene: the list container with its entries, the header with the previewed
// song, the privacy-policy button and the loading overlay, with the pictures and the policy
// address from assets/screens/list_song.json.
#include <string>
#include <string_view>

#include "engine/json_reader.h"
#include "game/level_scene.h"

namespace starhop {

struct ListSongLook {
    std::string policyURL = "https://starhop.example/privacy-policy";
    std::string spBtnPlay = "btn_play.png";
    std::string spBtnRewars = "btn_play_video.png";
    std::string spCD = "cd_open.png";
    std::string spCdRewars = "cd_lock.png";
    std::string spHeartLike = "heart_like.png";
    std::string spHeartNolike = "heart_nolike.png";
    std::string spBgSongChose = "bg_song.png";
    std::string spBgSongVideo = "bg_song_video.png";
};
STARHOP_JSON_RECORD(ListSongLook, policyURL, spBtnPlay, spBtnRewars, spCD, spCdRewars, spHeartLike, spHeartNolike,
                    spBgSongChose, spBgSongVideo)

inline constexpr const char* kListSongLookAsset = "screens/list_song.json";

// The look from the asset; the defaults above (logged) when it is missing or unusable.
[[nodiscard]] ListSongLook LoadListSongLook();

void BuildListSongScene(const GameContent& content);

}  // namespace starhop
