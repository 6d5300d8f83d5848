/*
 * Shrinks a button to 0.85 of full size on press, requesting the click effect, and scales it back
 * on release.
 */
#include "screens/btn_click_play_sound.h"

#include "engine/transform.h"
#include "engine/tween.h"
#include "level/sound_manager.h"

namespace starhop {

void BtnClickPlaySound::OnPointerDown(const engine::PointerEventData& /*data*/) {
    SoundManager::PlayEffect(SoundEffect::Click);
    ScaleTo({0.85F, 0.85F, 0});
}
void BtnClickPlaySound::OnPointerUp(const engine::PointerEventData& /*data*/) { ScaleTo({1, 1, 0}); }

void BtnClickPlaySound::ScaleTo(engine::Vector3 target) {
    engine::Transform& t = transform();
    const engine::Vector3 now = t.localScale();
    // With an x scale of zero or below, the tween's target is the present scale, so nothing
    // changes.
    engine::Tweens::Scale(t, now.x > 0 ? target : now, kDuration).SetEase(engine::Ease::Linear);
}

}  // namespace starhop
