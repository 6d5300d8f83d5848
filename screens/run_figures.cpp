/*
 * Copies one run summary into the panel's labels, passing over those whose handle gives null, then
 * starts the badge's pop. Optional parts are switched off as well as on, so a second call leaves
 * no text or badge from the run before.
 */
#include "screens/run_figures.h"

#include <string>

#include "engine/tween.h"
#include "progress/comfort_settings.h"

namespace starhop {

namespace {
void SetText(const engine::Handle<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.Get()) t->text = text;
}
}  // namespace

void RunFigures::Show(const RunSummary& run) {
    // Taking the larger value keeps the line from showing less than the run's own score.
    SetText(txtBest, run.newBest ? std::string() : "BEST " + std::to_string(std::max(run.best, run.score)));
    SetText(txtPerfect, std::to_string(run.perfect));
    SetText(txtGood, std::to_string(run.good));
    SetText(txtCombo, std::to_string(run.combo));
    SetText(txtDiamonds, "+" + std::to_string(run.diamonds));
    if (engine::Text* challenge = txtChallenge.Get()) {
        challenge->text =
            run.challengeDiamonds > 0 ? "DAILY CHALLENGE +" + std::to_string(run.challengeDiamonds) : std::string();
        challenge->gameObject().SetActive(run.challengeDiamonds > 0);
    }
    if (engine::GameObject* badge = newBest.Get()) {
        badge->SetActive(run.newBest);
        if (run.newBest && !ComfortSettings::ReducedMotion()) {
            // The badge waits small for 0.4 s, overshoots to 1.15 in 0.25 s and settles at 1 in
            // another 0.15 s. With reduced motion its scale is left alone.
            badge->transform().SetLocalScale({0.4F, 0.4F, 1});
            engine::Tweens::Scale(badge->transform(), {1.15F, 1.15F, 1}, 0.25F)
                .SetEase(engine::Ease::OutQuad)
                .SetDelay(0.4F)
                .OnComplete([handle = newBest] {
                    // Runs later than Show, so the badge is looked up again through the copied
                    // handle.
                    if (engine::GameObject* b = handle.Get())
                        engine::Tweens::Scale(b->transform(), {1, 1, 1}, 0.15F).SetEase(engine::Ease::InOutQuad);
                });
        }
    }
}

}  // namespace starhop
