#pragma once
// The result panel's pictures for the suggested songs' play buttons and discs, by lock state,
// and their hearts, by like state,
// read from assets/screens/result_panel.json. Keys missing from the file keep the defaults below.
#include <string>
#include <string_view>

#include "engine/json_reader.h"

namespace starhop {

struct ResultPanelLook {
    std::string spBtnPlay = "btn_play.png";
    std::string spBtnRewars = "btn_rewards.png";
    std::string spCDOpen = "cd_open.png";
    std::string spCDLock = "cd_lock.png";
    std::string spHeartLike = "heart_off.png";   // not liked
    std::string spHeartNolike = "heart_on.png";  // liked
};
STARHOP_JSON_RECORD(ResultPanelLook, spBtnPlay, spBtnRewars, spCDOpen, spCDLock, spHeartLike, spHeartNolike)

inline constexpr const char* kResultPanelLookAsset = "screens/result_panel.json";

// Reads a look text; throws engine::JsonError naming the source and key.
[[nodiscard]] ResultPanelLook ReadResultPanelLook(std::string_view text, std::string_view source);
// The look from the asset; the defaults above (logged) when it is missing or unusable.
[[nodiscard]] ResultPanelLook LoadResultPanelLook();

}  // namespace starhop
