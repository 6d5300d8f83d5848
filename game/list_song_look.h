#pragma once
// The song list's settings: the privacy-policy address and the pictures of entries by unlock
// kind and like flag, read from assets/screens/list_song.json. Keys missing from the file keep
// the defaults below.
#include <string>
#include <string_view>

#include "engine/json_reader.h"

namespace starhop {

struct ListSongLook {
    std::string policyURL = "https://starhop.example/privacy-policy";
    std::string spBtnPlay = "btn_play.png";
    std::string spBtnRewars = "btn_play_video.png";
    std::string spCD = "cd_open.png";
    std::string spCdRewars = "cd_lock.png";
    std::string spHeartLike = "heart_off.png";
    std::string spHeartNolike = "heart_on.png";
    std::string spBgSongChose = "bg_song.png";
    std::string spBgSongVideo = "bg_song_video.png";
};
STARHOP_JSON_RECORD(ListSongLook, policyURL, spBtnPlay, spBtnRewars, spCD, spCdRewars, spHeartLike, spHeartNolike,
                    spBgSongChose, spBgSongVideo)

inline constexpr const char* kListSongLookAsset = "screens/list_song.json";

// Reads a look text; throws engine::JsonError naming the source and key.
[[nodiscard]] ListSongLook ReadListSongLook(std::string_view text, std::string_view source);
// The look from the asset; the defaults above (logged) when it is missing or unusable.
[[nodiscard]] ListSongLook LoadListSongLook();

}  // namespace starhop
