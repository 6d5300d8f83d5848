#pragma once
// The wardrobe over the song list: the runner skins and the world themes, one shown at a time
// (the arrows step round them), each with its button: WEARING for the one worn, WEAR for one
// owned, BUY and its price in diamonds for the others (bought and worn at once). The worlds
// begin with AUTO, the world each song suggests. A purchase the balance cannot pay says how many
// diamonds are missing and changes nothing. Looks only change how a level is drawn.
#include <functional>
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/ui_text.h"
#include "progress/economy.h"
#include "progress/looks.h"

namespace starhop {

class WardrobePanel : public engine::Component {
public:
    std::shared_ptr<const Economy> economy;
    engine::Handle<engine::Text> txtBalance;
    engine::Handle<engine::Text> txtSkin;
    engine::Handle<engine::Text> txtSkinAction;
    engine::Handle<engine::Text> txtWorld;
    engine::Handle<engine::Text> txtWorldAction;
    engine::Handle<engine::Text> txtNote;
    // Told of the balance after a purchase (the song list's header shows it).
    std::function<void()> onBalanceChanged;

    // Opens on the skin worn and the world picked.
    void Open();
    void Close();
    [[nodiscard]] bool isOpen() const;

    void btnSkinPrevClick() { StepSkin(-1); }
    void btnSkinNextClick() { StepSkin(1); }
    void btnWorldPrevClick() { StepWorld(-1); }
    void btnWorldNextClick() { StepWorld(1); }
    // Wears the skin or world shown, buying it first when it is not owned.
    void btnSkinActionClick() { Take(LookKind::Skin); }
    void btnWorldActionClick() { Take(LookKind::World); }

    // The look shown: a skin's id, a world's id or "Auto".
    [[nodiscard]] std::string shownSkin() const;
    [[nodiscard]] std::string shownWorld() const;

    // The balance as the song list and the wardrobe show it: "◆ 120".
    [[nodiscard]] static std::string BalanceCaption(int balance);

private:
    void StepSkin(int step);
    void StepWorld(int step);
    void Take(LookKind kind);
    void Show();

    int skin_ = 0;
    int world_ = 0;  // 0 is Auto, then the economy's worlds
};

}  // namespace starhop
