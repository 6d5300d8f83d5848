#pragma once
// Routes the primary pointer, the mouse wheel and the Enter/Space keys to user-interface objects,
// in the Input phase of the frame.
//
// Objects lie in drawing order: the scene's root objects in creation order, each drawn before
// its children, children in sibling order. The pointer hits the top-most raycast target under
// it: an active object with a RectTransform containing the point and an enabled Graphic (Image,
// Text) that is a raycast target, an enabled Button, ScrollRect or Slider; content of a ScrollRect
// counts only inside the scroll view's rectangle. The receiver is the nearest object at or above
// the hit that carries a Button or a Slider (so a button's label passes presses to its button and
// a slider's knob to its slider), else the hit object itself.
//
// Pointer down sends OnPointerDown to the receiver's enabled components; pointer up sends
// OnPointerUp to the receiver of that press wherever the pointer is, and when the pointer is
// released over the same receiver its Button clicks. A press inside a ScrollRect that moves
// further than DragThreshold() becomes a drag of that scroll view: the pressed object gets its
// OnPointerUp at once and never clicks. The wheel scrolls the scroll view under the pointer.
// The keys move the keyboard focus and press what it is on, or the default button (UiFocus).
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/input.h"
#include "engine/math.h"

namespace engine {

class GameObject;
class ScrollRect;

class EventSystem {
public:
    // Adds the frame system once (again after FrameLoop::Reset); RectTransforms call it on Awake.
    static void EnsureInstalled();
    // The top-most raycast target at `screenPosition`, or nullptr.
    [[nodiscard]] static GameObject* RaycastTop(Vector2 screenPosition);
    // The object that received the pointer press still held, or nullptr.
    [[nodiscard]] static GameObject* pressedObject() { return pressed_.Get(); }
    // The object that received a pointer press made this frame (released or not), or nullptr.
    [[nodiscard]] static GameObject* pressedThisFrame() { return pressedThisFrame_.Get(); }
    // Screen pixels a press may move before it turns into a drag.
    [[nodiscard]] static float DragThreshold();
    // Enter or Space pressed a button this frame, so a screen's own use of those keys waits.
    [[nodiscard]] static bool keyPressUsed() { return keyPressUsed_; }

    // The frame system's work for one frame's input.
    static void Process(const InputFrame& frame);

private:
    [[nodiscard]] static GameObject* Receiver(GameObject* hit);
    static void Send(GameObject& receiver, bool down, const PointerEventData& event);

    static inline int system_ = 0;
    static inline Handle<GameObject> pressed_;
    static inline Handle<GameObject> pressedThisFrame_;
    static inline Handle<ScrollRect> dragTarget_;
    static inline Vector2 pressPosition_;
    static inline bool dragging_ = false;
    static inline bool keyPressUsed_ = false;
};

}  // namespace engine
