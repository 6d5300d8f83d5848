#pragma once
// Routes the primary pointer to user-interface objects, in the Input phase of the frame.
//
// The pointer hits the top-most raycast target under it: an active object with a RectTransform
// containing the point and an enabled Graphic (Image, Text) that is a raycast target, or an
// enabled Button. Later-created objects lie on top of earlier ones (children over parents).
// The receiver is the nearest object at or above the hit that carries a Button (so a button's
// label passes presses to its button), else the hit object itself.
//
// Pointer down sends OnPointerDown to the receiver's enabled components; pointer up sends
// OnPointerUp to the receiver of that press wherever the pointer is, and when the pointer is
// released over the same receiver its Button clicks.
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/input.h"
#include "engine/math.h"

namespace engine {

class GameObject;

class EventSystem {
public:
    // Adds the frame system once (again after FrameLoop::Reset); RectTransforms call it on Awake.
    static void EnsureInstalled();
    // The top-most raycast target at `screenPosition`, or nullptr.
    [[nodiscard]] static GameObject* RaycastTop(Vector2 screenPosition);
    // The object that received the pointer press still held, or nullptr.
    [[nodiscard]] static GameObject* pressedObject() { return pressed_.Get(); }

    // The frame system's work for one frame's input.
    static void Process(const InputFrame& frame);

private:
    [[nodiscard]] static GameObject* Receiver(GameObject* hit);
    static void Send(GameObject& receiver, bool down, const PointerEventData& event);

    static inline int system_ = 0;
    static inline Handle<GameObject> pressed_;
};

}  // namespace engine
