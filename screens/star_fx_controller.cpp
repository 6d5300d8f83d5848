/*
 * A countdown in Update drives the reveal: each time currentDelay runs out, either the next star
 * is switched on or the reveal ends. Reset hides the stars and refills the countdown, so the first
 * star also waits a full delay.
 */
#include "screens/star_fx_controller.h"

#include "engine/input.h"
#include "engine/time.h"

namespace starhop {

void starFxController::OnEnable() { Reset(); }

void starFxController::Reset() {
    for (const auto& star : starFX) {
        if (engine::GameObject* s = star.Get()) s->SetActive(false);
    }
    currentEa = 0;
    isEnd = false;
    currentDelay = delay;
}

void starFxController::Update() {
    if (!isEnd) {
        currentDelay -= engine::Time::deltaTime();
        if (currentDelay <= 0) {
            // With `ea` 2 and `delay` 0.3 the stars appear after about 0.3 and 0.6 seconds, and
            // the third expiry ends the reveal.
            if (currentEa == ea) {
                isEnd = true;
                currentEa = 0;
                currentDelay = delay;
            } else {
                currentDelay = delay;
                // More than three asked for: the reveal ends at the last star instead of running off.
                if (currentEa >= static_cast<int>(starFX.size())) {
                    isEnd = true;
                } else {
                    if (engine::GameObject* s = starFX[static_cast<std::size_t>(currentEa)].Get()) s->SetActive(true);
                    ++currentEa;
                }
            }
        }
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::DownArrow)) Reset();
}

}  // namespace starhop
