/*
 * Tracks owned and worn looks in PlayerPrefs and checks them against the Economy passed in. Buy
 * records ownership through the Wallet, while Wear stores a choice without buying it. The getters
 * test the stored choice again through Owns, so a look no longer offered falls back to a default
 * without the stored value being rewritten.
 */
#include "progress/looks.h"

#include "engine/player_prefs.h"

namespace starhop {

namespace {
const LookOffer* Offer(const Economy& economy, LookKind kind, std::string_view id) {
    return kind == LookKind::Skin ? economy.Skin(id) : economy.World(id);
}

// The kind's prefix keeps a skin and a world with the same id apart. Changing a prefix would lose
// track of looks already bought.
std::string OwnedKey(LookKind kind, std::string_view id) {
    return std::string(kind == LookKind::Skin ? "ownedSkin" : "ownedWorld") + std::string(id);
}

const char* WornKey(LookKind kind) { return kind == LookKind::Skin ? "wornSkin" : "wornWorld"; }
}  // namespace

bool Looks::Owns(const Economy& economy, LookKind kind, std::string_view id) {
    const LookOffer* offer = Offer(economy, kind, id);
    if (offer == nullptr) return false;
    // Price 0 needs no stored mark, so a look whose price drops to 0 is owned at once.
    return offer->price == 0 || engine::PlayerPrefs::GetInt(OwnedKey(kind, id)) > 0;
}

PurchaseResult Looks::Buy(const Economy& economy, LookKind kind, std::string_view id) {
    const LookOffer* offer = Offer(economy, kind, id);
    // An id that is not on offer is reported as BadPrice.
    if (offer == nullptr) return PurchaseResult::BadPrice;
    // Checked before the purchase, so a second Buy does not charge again.
    if (Owns(economy, kind, id)) return PurchaseResult::Done;
    return Wallet::Purchase(offer->price, {{OwnedKey(kind, id), 1}});
}

std::string Looks::WornSkin(const Economy& economy) {
    const std::string stored = engine::PlayerPrefs::GetString(WornKey(LookKind::Skin));
    if (Owns(economy, LookKind::Skin, stored)) return stored;
    return economy.skins.empty() ? std::string() : economy.skins.front().id;
}

std::string Looks::PickedWorld(const Economy& economy) {
    const std::string stored = engine::PlayerPrefs::GetString(WornKey(LookKind::World));
    return Owns(economy, LookKind::World, stored) ? stored : std::string(kAutoWorld);
}

std::string Looks::WorldFor(const Economy& economy, float bpm, std::string_view mood) {
    const std::string picked = PickedWorld(economy);
    // With no worlds, "Auto" itself is returned, because SuggestedWorld needs a first world to
    // fall back on.
    if (picked != kAutoWorld || economy.worlds.empty()) return picked;
    return economy.SuggestedWorld(bpm, mood).id;
}

bool Looks::Wear(const Economy& economy, LookKind kind, std::string_view id) {
    // "Auto" is let through for worlds before the ownership test, since it is a choice and need
    // not be an offer.
    if (!(kind == LookKind::World && id == kAutoWorld) && !Owns(economy, kind, id)) return false;
    engine::PlayerPrefs::SetString(WornKey(kind), id);
    return true;
}

}  // namespace starhop
