#pragma once
// The player's comfort choices, stored: reduced motion (no camera shake, fewer particles, a world
// that does not bend), high contrast (stronger colours on the screens) and haptics (on unless
// switched off). None of them changes how a run plays or scores.
namespace starhop {

class ComfortSettings {
public:
    [[nodiscard]] static bool ReducedMotion();
    static void SetReducedMotion(bool on);
    [[nodiscard]] static bool HighContrast();
    static void SetHighContrast(bool on);
    [[nodiscard]] static bool Haptics();
    static void SetHaptics(bool on);
};

}  // namespace starhop
