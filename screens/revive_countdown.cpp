#include "screens/revive_countdown.h"

#include <cmath>
#include <string>

#include "engine/game_object.h"
#include "engine/player_prefs.h"
#include "engine/time.h"
#include "level/game_manager.h"

namespace starhop {

void ReviveCountdown::OnEnable() {
    left_ = seconds;
    // No countdown value is -1, so the first Update writes the label.
    shown_ = -1;
}

void ReviveCountdown::Update() {
    left_ = std::max(0.0F, left_ - engine::Time::deltaTime());
    // Rounded up, so 0 appears only once the time is out.
    const int whole = static_cast<int>(std::ceil(left_));
    if (whole == shown_) return;
    shown_ = whole;
    if (engine::Text* text = label.Get()) text->text = std::to_string(whole);
}

void SteerHint::Show() {
    shown_ = engine::PlayerPrefs::GetInt(kSeenKey, 0) == 0;
    if (engine::GameObject* shownHint = hint.Get()) shownHint->SetActive(shown_);
}

void SteerHint::OnEnable() { Show(); }
void SteerHint::Start() { Show(); }

void SteerHint::OnDisable() {
    // The start panel closes when the run starts: the hint has been seen. Leaving the level from
    // the start panel is no run.
    const GameManager* game = engine::FindFirstObjectByType<GameManager>();
    if (shown_ && game != nullptr && game->isStartGame) engine::PlayerPrefs::SetInt(kSeenKey, 1);
}

void SteerHint::NoteDeath(int songIndex, int starsMet) {
    if (songIndex >= 0 && songIndex < kFirstSongs && starsMet < kEarlyDeathStars) {
        engine::PlayerPrefs::SetInt(kSeenKey, 0);
    }
}

}  // namespace starhop
