#pragma once
// Frame time and rate in the top-left corner, smoothed over recent frames. Headless nothing is
// drawn: `label()` is what a renderer's immediate-mode pass draws, refreshed every frame.
// A player sees it only after switching it on (the settings panel or the developer console's
// "Fps"); the choice is stored.
#include <string>

#include "engine/component.h"

namespace starhop {

class FPSDisplay : public engine::Component {
public:
    // What to draw: rectangle (x, y, width, height) in pixels, font size, white, upper left.
    struct Label {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        int fontSize = 0;
        std::string text;
    };

    float deltaTime = 0;  // smoothed unscaled frame time, seconds

    FPSDisplay();
    void Start() override;
    void Update() override;
    // The label for the current screen and `deltaTime`; allocation-free after the first frames.
    [[nodiscard]] const Label& OnGUI();
    [[nodiscard]] const Label& label() const { return label_; }
    [[nodiscard]] bool shown() const { return shown_; }

    // The stored switch (off when never set); setting it also shows or hides the live overlay.
    [[nodiscard]] static bool Shown();
    static void SetShown(bool shown);

private:
    Label label_;
    float formatted_ = -1;  // the deltaTime label_.text shows
    bool shown_ = false;
};

}  // namespace starhop
