#pragma once
// The result panel's completion bar: it fills at one full bar per second up to the run's
// completion and reads "56% COMPLETED"; with `checkPanelReplay` it also sets how many stars the
// effect on `starEff` reveals (1 from 30 %, 2 from 50 %, 3 from 90 %) and shows it.
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"

namespace starhop {

class LoadPersent : public engine::Component {
public:
    engine::Handle<engine::Image> imgLoad;
    engine::Handle<engine::Text> txtPersent;
    float persent = 0;
    bool checkPanelReplay = false;
    engine::Handle<engine::GameObject> starEff;

    void OnEnable() override;
    void Update() override;

    // "{fill × 100 rounded, at least two digits}% COMPLETED" into `out` (no allocation when it
    // already holds the text's capacity, as a label's short text does).
    static void FormatCompleted(float fill, std::string& out);
    // Stars the effect reveals for `fill`, or `current` below 30 %.
    [[nodiscard]] static int StarsFor(float fill, int current);
};

}  // namespace starhop
