#pragma once
// Small widgets that show what the screens' controllers already know, bound by name when a
// screen is built from its layout.
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"

namespace starhop {

class GameManager;

// The loading screen's bar: fills over the loading wait and names the share done.
class LoadingProgress : public engine::Component {
public:
    engine::Handle<engine::Image> fill;
    engine::Handle<engine::Text> label;
    float seconds = 3;

    void Update() override;
    [[nodiscard]] float progress() const { return progress_; }

private:
    float elapsed_ = 0;
    float progress_ = 0;
    int shownPercent_ = -1;
};

// The level's song progress bar: its fill follows the share of beat points passed.
class SongProgressBar : public engine::Component {
public:
    engine::Handle<engine::Image> fill;
    void Update() override;

private:
    engine::Handle<GameManager> game_;
};

// The Perfect/Good label over the road: names the hop's grade, counts Perfects in a row and pops.
// The beat map tells it the grade in the same call that sets the pill's picture, so text and pill
// always change in one frame.
class HopFeedback : public engine::Component {
public:
    engine::Handle<engine::Image> image;
    engine::Handle<engine::Text> label;
    std::string perfectSprite;
    std::string goodSprite;

    // A hop was graded (the beat map has just set the pill's picture): the text follows at once.
    void Show(bool perfect);
    void Update() override;
    [[nodiscard]] int combo() const { return combo_; }

private:
    engine::Handle<GameManager> game_;
    int combo_ = 0;
    float age_ = 1;
};

}  // namespace starhop
