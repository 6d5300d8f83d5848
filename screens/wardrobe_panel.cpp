/*
 * Keeps two positions, one in the skins and one in the worlds, and redraws captions from them and
 * from what Looks and Wallet report. Open sets both positions from the look worn, the steps move
 * them round, and Take buys or wears what they point at; each ends in Show unless a purchase fails
 * or there is no economy. World position 0 stands for Auto, so world n sits at index n - 1 of the
 * economy's list.
 */
#include "screens/wardrobe_panel.h"

#include <algorithm>

#include "engine/game_object.h"
#include "progress/wallet.h"

namespace starhop {

namespace {
// Adding count before the second remainder brings negative steps back into range: with four
// entries, -1 gives (-1 + 4) % 4 = 3. An empty list gives 0 instead of a division by zero.
int Wrapped(int index, int count) { return count > 0 ? ((index % count) + count) % count : 0; }

int IndexOf(const std::vector<LookOffer>& offers, const std::string& id) {
    for (std::size_t i = 0; i < offers.size(); ++i) {
        if (offers[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

void SetText(const engine::Handle<engine::Text>& handle, const std::string& text) {
    if (engine::Text* shown = handle.Get()) shown->text = text;
}
}  // namespace

std::string WardrobePanel::BalanceCaption(int balance) { return "\u25c6 " + std::to_string(balance); }

void WardrobePanel::Open() {
    gameObject().SetActive(true);
    SetText(txtNote, "");
    if (economy) {
        // An id that is not on the list gives -1, which max turns into the first skin.
        skin_ = std::max(0, IndexOf(economy->skins, Looks::WornSkin(*economy)));
        // The same -1 plus 1 lands on 0, which is Auto, so a pick that is not among the worlds
        // opens there.
        world_ = IndexOf(economy->worlds, Looks::PickedWorld(*economy)) + 1;
    }
    Show();
}

void WardrobePanel::Close() { gameObject().SetActive(false); }

bool WardrobePanel::isOpen() const { return gameObject().activeSelf(); }

std::string WardrobePanel::shownSkin() const {
    if (!economy || economy->skins.empty()) return {};
    return economy->skins[static_cast<std::size_t>(Wrapped(skin_, static_cast<int>(economy->skins.size())))].id;
}

std::string WardrobePanel::shownWorld() const {
    if (!economy || world_ == 0) return Looks::kAutoWorld;
    return economy->worlds[static_cast<std::size_t>(world_ - 1)].id;
}

void WardrobePanel::StepSkin(int step) {
    if (!economy) return;
    skin_ = Wrapped(skin_ + step, static_cast<int>(economy->skins.size()));
    SetText(txtNote, "");
    Show();
}

void WardrobePanel::StepWorld(int step) {
    if (!economy) return;
    // One more place than there are worlds, for Auto: with three worlds, stepping back from 0
    // reaches 3, the last world.
    world_ = Wrapped(world_ + step, static_cast<int>(economy->worlds.size()) + 1);
    SetText(txtNote, "");
    Show();
}

void WardrobePanel::Take(LookKind kind) {
    if (!economy) return;
    const std::string id = kind == LookKind::Skin ? shownSkin() : shownWorld();
    const bool autoWorld = kind == LookKind::World && id == Looks::kAutoWorld;
    // Auto has no offer to buy, so it goes straight to Wear.
    if (!autoWorld && !Looks::Owns(*economy, kind, id)) {
        const LookOffer* offer = kind == LookKind::Skin ? economy->Skin(id) : economy->World(id);
        switch (Looks::Buy(*economy, kind, id)) {
            case PurchaseResult::Done:
                if (onBalanceChanged) onBalanceChanged();
                break;
            case PurchaseResult::NotEnoughDiamonds:
                SetText(txtNote, "Not enough diamonds: " +
                                     std::to_string(offer != nullptr ? offer->price - Wallet::Balance() : 0) + " more");
                return;
            case PurchaseResult::BadPrice:
            case PurchaseResult::StoreFailed:
                SetText(txtNote, "The purchase could not be stored; nothing was taken");
                return;
        }
    }
    // Reached when the look was owned already or has just been bought; a failed purchase has
    // returned with its note still showing.
    Looks::Wear(*economy, kind, id);
    SetText(txtNote, "");
    Show();
}

void WardrobePanel::Show() {
    SetText(txtBalance, BalanceCaption(Wallet::Balance()));
    if (!economy || economy->skins.empty()) return;
    // Indexes without wrapping, so skin_ must be in range already: Open and StepSkin see to that.
    const LookOffer& skin = economy->skins[static_cast<std::size_t>(skin_)];
    SetText(txtSkin, skin.name);
    const auto action = [this](LookKind kind, const std::string& id, bool worn, int price) {
        if (worn) return std::string("WEARING");
        if (id == Looks::kAutoWorld || Looks::Owns(*economy, kind, id)) return std::string("WEAR");
        return "BUY " + BalanceCaption(price);
    };
    SetText(txtSkinAction, action(LookKind::Skin, skin.id, Looks::WornSkin(*economy) == skin.id, skin.price));
    const std::string world = shownWorld();
    const LookOffer* offer = economy->World(world);
    SetText(txtWorld, offer != nullptr ? offer->name : "AUTO: EACH SONG'S OWN");
    SetText(txtWorldAction,
            action(LookKind::World, world, Looks::PickedWorld(*economy) == world, offer != nullptr ? offer->price : 0));
}

}  // namespace starhop
