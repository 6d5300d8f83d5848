/*
 * Counts down an offer's seconds on a label, and shows a hint only until a stored flag says it has
 * been seen.
 */
#include "screens/revive_countdown.h"

#include <cmath>
#include <string>

#include "engine/game_object.h"
#include "engine/player_prefs.h"
#include "engine/time.h"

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

void SteerHint::Start() {
    shown_ = engine::PlayerPrefs::GetInt(kSeenKey, 0) == 0;
    // Hiding can run OnDisable, so shown_ is already false by then and nothing is stored.
    gameObject().SetActive(shown_);
}

void SteerHint::OnDisable() {
    // The start panel closes when the run starts: the hint has been seen.
    if (shown_) engine::PlayerPrefs::SetInt(kSeenKey, 1);
}

}  // namespace starhop
