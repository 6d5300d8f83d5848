/*
 * Reads a level look from JSON and refuses it if a colour is malformed, a required theme is
 * missing or a particle limit is negative. The checking happens once, in ReadLevelLook, through
 * the strict ParseColor; code that uses a checked look can then call ColorOf, which has no error
 * to handle. Errors carry a path to the offending key.
 */
#include "game/level_look.h"

#include <charconv>
#include <optional>

namespace starhop {

// "#ff8000" gives red 1, green 128/255 or about 0.502, blue 0, and alpha keeps its preset 1
// because the text has no fourth pair.
std::optional<engine::Color> ParseColor(std::string_view text) {
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    float channels[4] = {1, 1, 1, 1};
    // Seven characters give k = 0 to 2 and nine give k = 0 to 3, so the length check above also
    // keeps the index inside the four channels.
    for (std::size_t k = 0; k * 2 + 1 < text.size(); ++k) {
        unsigned value = 0;
        const char* first = text.data() + 1 + k * 2;
        const auto [end, error] = std::from_chars(first, first + 2, value, 16);
        // from_chars stops at the first character that is not a hex digit and still reports
        // success, so "1g" would read as 1 without the test on the end pointer.
        if (error != std::errc() || end != first + 2) return std::nullopt;
        channels[k] = static_cast<float>(value) / 255.0F;
    }
    return engine::Color{channels[0], channels[1], channels[2], channels[3]};
}

engine::Color ColorOf(std::string_view text) { return ParseColor(text).value_or(engine::Color::white()); }

const ThemeLook& LevelLook::Theme(std::string_view name) const {
    // Static, so the reference returned for an unknown name stays valid after the call.
    static const ThemeLook fallback;
    const auto found = themes.find(std::string(name));
    return found != themes.end() ? found->second : fallback;
}

LevelLook ReadLevelLook(std::string_view text, std::string_view source) {
    LevelLook look = engine::ReadJsonRecord<LevelLook>(text, source);
    const auto check = [&](const std::string& key, const std::string& value) {
        if (!ParseColor(value)) {
            throw engine::JsonError(std::string(source), 0, 0, key,
                                    "\"" + value + "\" is not a colour \"#rrggbb\" or \"#rrggbbaa\"");
        }
    };
    // These two must exist; further themes are allowed and go through the same colour checks
    // below.
    for (const char* theme : {"Theme1", "Theme2"}) {
        if (look.themes.find(theme) == look.themes.end()) {
            throw engine::JsonError(std::string(source), 0, 0, std::string("themes.") + theme,
                                    "the theme's look is missing");
        }
    }
    for (const auto& [name, theme] : look.themes) {
        const std::string at = "themes." + name;
        const EnvironmentLook& e = theme.environment;
        // The colour fields are listed by hand here and in the road loop: a new one is not checked
        // until it is added to its list.
        for (const auto& [key, value] :
             {std::pair{"skyTop", &e.skyTop}, std::pair{"skyHorizon", &e.skyHorizon}, std::pair{"fog", &e.fog},
              std::pair{"ambient", &e.ambient}, std::pair{"light", &e.light}}) {
            check(at + ".environment." + key, *value);
        }
        for (const auto& [road, r] : theme.roads) {
            for (const auto& [key, value] :
                 {std::pair{"surface", &r.surface}, std::pair{"laneMark", &r.laneMark}, std::pair{"edge", &r.edge},
                  std::pair{"shoulder", &r.shoulder}, std::pair{"laneGlow", &r.laneGlow}}) {
                check(at + ".roads." + road + "." + key, *value);
            }
        }
        for (const auto& [key, value] : theme.colors) check(at + ".colors." + key, value);
        for (const auto& [key, value] : theme.emission) check(at + ".emission." + key, value);
    }
    for (const auto& [skin, colors] : look.skins) {
        for (const auto& [key, value] : colors) check("skins." + skin + "." + key, value);
    }
    for (const auto& [name, layers] : look.effects) {
        for (std::size_t k = 0; k < layers.size(); ++k) {
            const std::string at = "effects." + name + "[" + std::to_string(k) + "]";
            check(at + ".start", layers[k].start);
            check(at + ".end", layers[k].end);
            // Zero passes and is later raised to 1 by LevelDressing.
            if (layers[k].maxParticles < 0)
                throw engine::JsonError(std::string(source), 0, 0, at + ".maxParticles", "must not be negative");
        }
    }
    return look;
}

}  // namespace starhop
