/*
 * Animates a result bar: enabling reads the run's completion once as the target, then each frame
 * moves the fill toward it and derives the label and stars from that fill. Once the fill has
 * reached the target, nothing more is written.
 */
#include "screens/load_persent.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/time.h"
#include "level/game_manager.h"
#include "screens/star_fx_controller.h"

namespace starhop {

void LoadPersent::FormatCompleted(float fill, std::string& out) {
    char buffer[32];
    const long percent = std::lround(static_cast<double>(fill) * 100.0);
    const int n = std::snprintf(buffer, sizeof buffer, "%02ld%% COMPLETED", percent);
    out.assign(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

int LoadPersent::StarsFor(float fill, int current) {
    // Tested from the highest threshold down, so 0.56 fails 0.9, passes 0.5 and gives 2.
    if (fill >= 0.9F) return 3;
    if (fill >= 0.5F) return 2;
    if (fill >= 0.3F) return 1;
    return current;
}

void LoadPersent::OnEnable() {
    persent = GameManager::Instance().PercentComplete();
    // A target of 0 makes Update return at once, so the empty bar and "00% COMPLETED" are written
    // here.
    if (persent == 0) {
        if (engine::Image* bar = imgLoad.Get()) bar->SetFillAmount(0);
        if (engine::Text* label = txtPersent.Get()) FormatCompleted(0, label->text);
    }
}

void LoadPersent::Update() {
    engine::Image* bar = imgLoad.Get();
    if (bar == nullptr || bar->fillAmount() >= persent) return;
    float fill = bar->fillAmount() + engine::Time::deltaTime();
    if (fill > persent) fill = persent;
    bar->SetFillAmount(fill);
    fill = bar->fillAmount();
    if (checkPanelReplay) {
        if (engine::GameObject* effect = starEff.Get()) {
            if (auto* stars = effect->GetComponent<starFxController>()) stars->ea = StarsFor(fill, stars->ea);
            effect->SetActive(true);
        }
    }
    if (engine::Text* label = txtPersent.Get()) FormatCompleted(fill, label->text);
}

}  // namespace starhop
