#pragma once
// Reads a screen's look record from its asset; a missing or unusable file is logged under the
// screen's name and the record's built-in defaults serve, so a bad look never stops the game.
#include <optional>
#include <string>
#include <string_view>

#include "engine/json_reader.h"
#include "engine/log.h"
#include "engine/text_assets.h"

namespace starhop {

template <class Look>
[[nodiscard]] Look LoadLookAsset(std::string_view asset, std::string_view screen) {
    std::string error;
    std::optional<engine::TextAsset> text = engine::LoadTextAsset(asset, &error);
    if (!text) {
        engine::LogError(std::string(screen) + ": " + error + "; the built-in look is used");
        return {};
    }
    try {
        return engine::ReadJsonRecord<Look>(text->text, asset);
    } catch (const engine::JsonError& e) {
        engine::LogError(std::string(screen) + ": " + e.what() + "; the built-in look is used");
        return {};
    }
}

}  // namespace starhop
