#pragma once
// The result panel's figures of the run: best score (or the "NEW BEST!" moment), Perfect and
// Good counts, longest combo, diamonds collected and, when the run won it, the daily challenge.
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/ui_text.h"
#include "level/run_summary.h"

namespace starhop {

class RunFigures : public engine::Component {
public:
    engine::Handle<engine::Text> txtBest;
    engine::Handle<engine::GameObject> newBest;
    engine::Handle<engine::Text> txtPerfect;
    engine::Handle<engine::Text> txtGood;
    engine::Handle<engine::Text> txtCombo;
    engine::Handle<engine::Text> txtDiamonds;
    engine::Handle<engine::Text> txtChallenge;

    // Fills the figures; a new best hides the best line, shows the badge and makes it pop
    // (without motion when the player asked for reduced motion).
    void Show(const RunSummary& run);
};

}  // namespace starhop
