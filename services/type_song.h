#pragma once
// How a song is unlocked; its name is also what analytics reports ("Default", "Ad", ...).
#include <cstdint>
#include <optional>
#include <string_view>

namespace starhop {

enum class TypeSong : std::int32_t { Default = 0, Ad = 1, Currency_Soft = 2 };

[[nodiscard]] constexpr std::string_view TypeSongName(TypeSong type) {
    switch (type) {
        case TypeSong::Default: return "Default";
        case TypeSong::Ad: return "Ad";
        case TypeSong::Currency_Soft: return "Currency_Soft";
    }
    return "Default";
}

// The kind named `name` exactly ("Ad"), or none.
[[nodiscard]] constexpr std::optional<TypeSong> ParseTypeSong(std::string_view name) {
    for (const TypeSong type : {TypeSong::Default, TypeSong::Ad, TypeSong::Currency_Soft}) {
        if (TypeSongName(type) == name) return type;
    }
    return std::nullopt;
}

}  // namespace starhop
