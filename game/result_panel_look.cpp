/*
 * Both readers parse through ReadJsonRecord; the first lets JsonError reach its caller, the second
 * relies on LoadLookAsset to catch it.
 */
#include "game/result_panel_look.h"

#include "game/look_asset.h"

namespace starhop {

ResultPanelLook ReadResultPanelLook(std::string_view text, std::string_view source) {
    return engine::ReadJsonRecord<ResultPanelLook>(text, source);
}

ResultPanelLook LoadResultPanelLook() { return LoadLookAsset<ResultPanelLook>(kResultPanelLookAsset, "result panel"); }

}  // namespace starhop
