#pragma once
// Tells the player, once a run of the program, that progress cannot be saved: the settings store
// keeps every choice in memory and tries the disk again, but a player who quits now loses them.
// The note lies over whatever screen is open for a few seconds and is not in the way of taps.
#include "engine/component.h"

namespace starhop {

class SaveTroubleNotice : public engine::Component {
public:
    static constexpr float kShownSeconds = 6.0F;
    static constexpr const char* kTitle = "PROGRESS CANNOT BE SAVED";
    static constexpr const char* kDetail =
        "The data folder is full or read-only.\nYour choices are kept while the game runs\nand saving is "
        "tried again.";

    void Update() override;
    [[nodiscard]] bool told() const { return told_; }

private:
    void Show();
    bool told_ = false;
};

}  // namespace starhop
