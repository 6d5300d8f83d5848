#pragma once
// A horizontal slider holding a value in [0, 1]. A press on it sets the value under the pointer
// (its x across the slider's rectangle) and a drag keeps it there until the release, wherever the
// pointer wanders; Left and Right step it while it has the focus (the slider pressed last, or
// one given the focus). The event system hands presses on the slider's children to the slider.
//
// `fill` (a child rectangle) spans from the left edge to the value and `knob` (a child
// rectangle) sits at the value; both move by their anchors' x, so a layout styles the rest.
// `focusMark` (any object, a ring round the knob say) shows while the slider has the keyboard
// focus (see UiFocus), which the arrow keys step.
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/ui_event.h"
#include "engine/ui_rect_transform.h"

namespace engine {

class Slider final : public Component {
public:
    Handle<RectTransform> fill;
    Handle<RectTransform> knob;
    Handle<GameObject> focusMark;
    float keyStep = 0.05F;
    bool interactable = true;
    // Every change of the value, each frame of a drag too.
    UIEvent onValueChanged;
    // The player let go: the end of a press or drag, or a key step.
    UIEvent onEndEdit;

    [[nodiscard]] float value() const { return value_; }
    // Clamps into [0, 1] (not a number gives 0); calls onValueChanged when the value changes and
    // `notify` holds, so a stored value can be shown without writing it back.
    void SetValue(float value, bool notify = true);
    // The value the point at `screenPosition` stands for.
    [[nodiscard]] float ValueAt(Vector2 screenPosition) const;
    [[nodiscard]] bool dragging() const { return dragging_; }

    // Gives the slider the keyboard focus, shown.
    void Focus();
    [[nodiscard]] bool focused() const { return Focused() == this; }
    // The slider the keys step, or nullptr.
    [[nodiscard]] static Slider* Focused();

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;

private:
    void Refresh();
    void ShowFocus(bool shown) const;

    float value_ = 0;
    bool dragging_ = false;
};

}  // namespace engine
