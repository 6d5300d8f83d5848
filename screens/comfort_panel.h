#pragma once
// The comfort choices, opened from the settings panel: reduced motion (no camera shake, fewer
// particles, a world that does not bend, a still "new best") and haptics (the pulses a hop's
// landing gives where the device can vibrate, a controller's rumble). Each switch is stored at once; a level reads them
// when it is built. None of them changes how a run plays or scores.
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/ui_text.h"

namespace starhop {

class ComfortPanel : public engine::Component {
public:
    engine::Handle<engine::Text> txtReducedMotion;  // the switch's caption, "ON" or "OFF"
    engine::Handle<engine::Text> txtHaptics;

    void Open();
    void Close();
    [[nodiscard]] bool isOpen() const;

    void btnReducedMotionClick();
    void btnHapticsClick();

private:
    void Show();
};

}  // namespace starhop
