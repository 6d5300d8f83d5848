#pragma once
// The game's sound effects and the files they are played from, under assets/sounds/.
#include <array>
#include <cstddef>
#include <string_view>

namespace starhop {

enum class SoundEffect { Click, Perfect, Good, Star, Diamond, Crash, Continue, Firework };

inline constexpr std::size_t kSoundEffectCount = 8;
inline constexpr std::array<std::string_view, kSoundEffectCount> kSoundEffectFiles = {
    "sounds/click.ogg",   "sounds/perfect.ogg", "sounds/good.ogg",     "sounds/star.ogg",
    "sounds/diamond.ogg", "sounds/crash.ogg",   "sounds/continue.ogg", "sounds/firework.ogg"};
static_assert(static_cast<std::size_t>(SoundEffect::Firework) + 1 == kSoundEffectCount,
              "every sound effect has a file");

}  // namespace starhop
