#pragma once
// The keyboard focus of the interface, one mechanism for every screen. The focusable widgets are
// the active, interactable Buttons (unless `focusable` is off) and Sliders of the top screen
// layer: those drawn after the last picture or label that covers the whole screen and takes the
// pointer (a panel's scrim hides what lies under it from the keys as from the pointer).
//
//   Tab, Shift+Tab   the next or previous widget in drawing order, round the ends
//   arrow keys       the nearest widget in that direction (Left and Right step a focused slider)
//   Enter, Space     press the focused button; on a slider (which keeps Left and Right) or with
//                    no focus shown, the layer's default button (a panel's CLOSE, Resume)
//
// The first Tab, Up or Down shows the focus on the layer's default button (else its first
// widget) without moving it; Left and Right only move a focus already shown. While the keys lead, a ring (picture `kRingPicture` on a child `kRingName` of the
// widget, added the first time) shows where the focus is; a slider shows its own mark instead.
// A pointer press moves the focus to what it pressed and hides the ring. A widget inside a
// scroll view is scrolled to the middle of the view when the keys focus it.
#include <vector>

#include "engine/handle.h"
#include "engine/input.h"

namespace engine {

class GameObject;

class UiFocus {
public:
    static constexpr const char* kRingPicture = "focus_ring";
    static constexpr const char* kRingName = "KeyFocusRing";
    // How far the ring stands out round its widget, in the widget's units.
    static constexpr float kRingMargin = 14;
    // Whether Space presses like Enter; a screen that takes Space for itself (the calibration's
    // taps) turns it off while it shows, and back on when it goes.
    static inline bool spacePresses = true;

    // The focused widget, or nullptr (also once it left the top layer or went away).
    [[nodiscard]] static GameObject* focused();
    // Whether the ring shows (the keys moved the focus last).
    [[nodiscard]] static bool shown();
    static void Focus(GameObject& widget, bool show);
    static void Clear();

    // The top layer's focusable widgets, in drawing (and Tab) order.
    [[nodiscard]] static std::vector<GameObject*> Focusable();
    // The layer's default button (the last one drawn), or nullptr.
    [[nodiscard]] static GameObject* DefaultIn(const std::vector<GameObject*>& widgets);

    // The event system's part for one frame's keys; true when Enter or Space pressed a button.
    static bool Process(const InputFrame& frame);
    // A pointer press reached `receiver` (maybe nullptr).
    static void OnPointerPress(GameObject* receiver);

private:
    static void ShowRing(bool shown);

    static inline Handle<GameObject> focused_;
    static inline bool shown_ = false;
};

}  // namespace engine
