#pragma once
// The looks a player owns and wears: runner skins and world themes. A free look (price 0) is
// owned from the start; the others are bought with diamonds. The world worn is "Auto" (the one
// the song suggests) until the player picks one.
#include <string>
#include <string_view>

#include "progress/economy.h"
#include "progress/wallet.h"

namespace starhop {

enum class LookKind { Skin, World };

class Looks {
public:
    static constexpr const char* kAutoWorld = "Auto";

    [[nodiscard]] static bool Owns(const Economy& economy, LookKind kind, std::string_view id);
    // Buys a look not yet owned; owning it already changes nothing and is Done.
    [[nodiscard]] static PurchaseResult Buy(const Economy& economy, LookKind kind, std::string_view id);

    // The skin worn: the stored one when it is still offered and owned, else the first skin.
    [[nodiscard]] static std::string WornSkin(const Economy& economy);
    // The world picked: "Auto" or an owned world's id.
    [[nodiscard]] static std::string PickedWorld(const Economy& economy);
    // The world a level of a song of this tempo and mood shows.
    [[nodiscard]] static std::string WorldFor(const Economy& economy, float bpm, std::string_view mood);
    // Wears an owned look (or "Auto" for the world); false when it is not owned.
    static bool Wear(const Economy& economy, LookKind kind, std::string_view id);
};

}  // namespace starhop
