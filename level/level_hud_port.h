#pragma once
// What the level asks of the screen over it. The level knows no screen: the scene assembly
// (game/level_scene.cpp) connects each call to the HUD, as it connects the continue's video.
// An unconnected call does nothing (a bare level in a test runs the same without a screen),
// and an unconnected `startPanelShown` reads false, so such a level never starts on a tap.
#include <functional>
#include <string>

namespace starhop {

struct LevelHudPort {
    // The level cannot be played: the start panel says why and offers the way home.
    std::function<void(const std::string& reason)> showLevelError;
    // Whether the start panel is up, waiting for the tap that starts the run.
    std::function<bool()> startPanelShown;
    std::function<void()> hideStartPanel;
    std::function<void(int score)> showScore;
    // The first death: the continue offer.
    std::function<void()> showContinueOffer;
    // The run is over: the result panel.
    std::function<void()> showResult;
    // A death in a run of song `songIndex` after `starsMet` stars (the steering hint may return).
    std::function<void(int songIndex, int starsMet)> noteDeath;
    // The height, in world units, the judgement effects rise to: the score progress's.
    std::function<float()> effectHeight;
};

}  // namespace starhop
