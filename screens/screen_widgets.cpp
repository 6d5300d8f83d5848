/*
 * Drives three on-screen readouts, each refreshed by its own Update. The loading bar runs on
 * elapsed time alone, while the song bar and the hop label read the level's GameManager through a
 * handle that each widget caches for itself. The hop label is also pushed from outside: Show sets
 * its text and restarts the pop that Update then animates.
 */
#include "screens/screen_widgets.h"

#include <algorithm>
#include <cstdio>

#include "engine/game_object.h"
#include "engine/time.h"
#include "level/game_manager.h"

namespace starhop {

namespace {
// The level's controller if the scene has one; never makes one. Kept between frames: looking it up
// scans the scene.
const GameManager* LevelGame(engine::Handle<GameManager>& cached) {
    // A search that finds nothing leaves the handle empty, so the next call searches again.
    if (!cached) cached = engine::Handle<GameManager>(engine::FindFirstObjectByType<GameManager>());
    return cached.Get();
}
}  // namespace

void LoadingProgress::Update() {
    elapsed_ += engine::Time::deltaTime();
    // A wait of zero or less counts as done at once, which also avoids dividing by zero.
    progress_ = seconds > 0 ? std::clamp(elapsed_ / seconds, 0.0F, 1.0F) : 1;
    if (engine::Image* bar = fill.Get()) bar->SetFillAmount(progress_);
    // Adding 0.5 rounds to the nearest percent: 1 s of 3 gives 33.8, cut to 33.
    const int percent = static_cast<int>(progress_ * 100 + 0.5F);
    // The text is rebuilt only when the number changes; shownPercent_ starts at -1 so that 0% is
    // written too.
    if (percent == shownPercent_) return;
    shownPercent_ = percent;
    if (engine::Text* text = label.Get()) {
        char buffer[32];
        const int n = std::snprintf(buffer, sizeof buffer, "Loading %d%%", percent);
        text->text.assign(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    }
}

void SongProgressBar::Update() {
    const GameManager* game = LevelGame(game_);
    if (engine::Image* bar = fill.Get(); bar != nullptr && game != nullptr) bar->SetFillAmount(game->PercentComplete());
}

void HopFeedback::Show(bool perfect) {
    // Counted before the label is checked, so the streak is right even without a label.
    combo_ = perfect ? combo_ + 1 : 0;
    age_ = 0;
    engine::Text* text = label.Get();
    if (text == nullptr) return;
    text->color = perfect ? engine::Color{1, 1, 1, 1} : engine::Color{0.05F, 0.1F, 0.2F, 1};
    if (perfect && combo_ > 1) {
        char buffer[32];
        const int n = std::snprintf(buffer, sizeof buffer, "PERFECT  x%d", combo_);
        text->text.assign(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    } else {
        text->text = perfect ? "PERFECT" : "GOOD";
    }
}

void HopFeedback::Update() {
    const GameManager* game = LevelGame(game_);
    if (game != nullptr && !game->isStartGame) combo_ = 0;
    // A short pop as the label appears.
    age_ += engine::Time::deltaTime();
    // Scale 1.25 at age 0, 1.125 at 0.075 s and 1 from 0.15 s on. age_ starts at 1, so nothing
    // pops before the first Show.
    const float pop = 1 + 0.25F * std::max(0.0F, 1 - age_ / 0.15F);
    gameObject().transform().SetLocalScale({pop, pop, 1});
}

}  // namespace starhop
