#pragma once
// Pausing a running level: the back key (Escape on a keyboard) or the game losing the focus or
// being minimised stops the level's clock and its music and shows the pause panel with Resume,
// Home and the volumes. Resume counts the player back in (3, 2, 1 in real time) before the run
// goes on.
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/ui_button.h"
#include "engine/ui_text.h"
#include "screens/volume_sliders.h"

namespace starhop {

class PauseController : public engine::Component {
public:
    static constexpr int kCountInSteps = 3;
    static constexpr float kCountInStepSeconds = 0.5F;

    engine::Handle<engine::GameObject> pausePanel;
    engine::Handle<engine::Button> resumeButton;
    engine::Handle<engine::Button> homeButton;
    engine::Handle<VolumeSliders> volumes;  // on the panel
    // The count-in after Resume; outside the panel, which is gone by then.
    engine::Handle<engine::Text> txtCountIn;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void Pause();
    void btnResumeClick();
    void btnHomeClick();

    // Paused or counting in: the level's clock stands still.
    [[nodiscard]] bool IsPaused() const { return paused_; }
    [[nodiscard]] bool IsCountingIn() const { return countInLeft_ > 0; }

private:
    // A run in motion: started, the runner alive and the result not asked for.
    [[nodiscard]] static bool RunIsGoing();
    void FinishCountIn();
    void ShowCountIn();

    bool paused_ = false;
    float countInLeft_ = 0;  // real seconds
};

}  // namespace starhop
