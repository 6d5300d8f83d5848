#include "engine/ui_focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/game_object.h"
#include "engine/ui_button.h"
#include "engine/ui_graphic.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_scroll_rect.h"
#include "engine/ui_slider.h"

namespace engine {

namespace {

bool IsFocusable(const GameObject& object) {
    if (object.GetComponent<RectTransform>() == nullptr) return false;
    if (const auto* button = object.GetComponent<Button>())
        return button->enabled() && button->interactable && button->focusable;
    if (const auto* slider = object.GetComponent<Slider>()) return slider->enabled() && slider->interactable;
    return false;
}

// A picture or label across the whole screen that takes the pointer: what lies under it is out
// of reach.
bool CoversTheScreen(const GameObject& object) {
    const auto* rect = object.GetComponent<RectTransform>();
    if (rect == nullptr) return false;
    bool catches = false;
    for (const auto& component : object.Components()) {
        if (component->IsPendingDestroy() || !component->enabled()) continue;
        if (const auto* graphic = dynamic_cast<const Graphic*>(component.get()))
            catches = catches || graphic->raycastTarget;
    }
    if (!catches) return false;
    const Rect area = rect->ScreenRect();
    const auto width = static_cast<float>(Screen::width());
    const auto height = static_cast<float>(Screen::height());
    return area.x <= 1 && area.y <= 1 && area.x + area.width >= width - 1 && area.y + area.height >= height - 1;
}

void Collect(GameObject& object, std::vector<GameObject*>& out) {
    if (!object.activeSelf() || object.IsPendingDestroy()) return;
    if (CoversTheScreen(object)) out.clear();
    if (IsFocusable(object)) out.push_back(&object);
    for (Transform* child : object.transform().Children()) Collect(child->gameObject(), out);
}

Rect ScreenRectOf(const GameObject& widget) { return widget.GetComponent<RectTransform>()->ScreenRect(); }

// The widget nearest `widget` in direction `dir`: the distance along the direction plus one and a
// half times the sideways one, so the widget straight below wins over one beside it, but the
// next card below wins over a button straight below at the far end of the list.
GameObject* Nearest(const GameObject& widget, Vector2 dir, const std::vector<GameObject*>& widgets) {
    const Rect from = ScreenRectOf(widget);
    const Vector2 c = from.center();
    GameObject* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (GameObject* other : widgets) {
        if (other == &widget) continue;
        const Vector2 p = ScreenRectOf(*other).center();
        const Vector2 d{p.x - c.x, p.y - c.y};
        const float along = d.x * dir.x + d.y * dir.y;
        // Beyond the widget's own edge: a neighbour on the same row is not "below" it.
        if (along <= std::fabs(dir.x) * from.width * 0.5F + std::fabs(dir.y) * from.height * 0.5F) continue;
        const float score = along + 1.5F * std::fabs(d.x * dir.y - d.y * dir.x);
        if (score < bestScore) {
            bestScore = score;
            best = other;
        }
    }
    return best;
}

ScrollRect* ScrollViewAbove(const GameObject& widget) {
    for (Transform* up = widget.transform().parent(); up != nullptr; up = up->parent()) {
        if (auto* scroll = up->gameObject().GetComponent<ScrollRect>(); scroll != nullptr && scroll->enabled())
            return scroll;
    }
    return nullptr;
}

GameObject* RingOf(GameObject& widget, bool create) {
    for (Transform* child : widget.transform().Children()) {
        if (child->gameObject().name() == UiFocus::kRingName) return &child->gameObject();
    }
    if (!create) return nullptr;
    GameObject& ring = GameObject::Create(UiFocus::kRingName, &widget.transform());
    auto& rect = ring.AddComponent<RectTransform>();
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.sizeDelta = {2 * UiFocus::kRingMargin, 2 * UiFocus::kRingMargin};
    auto& image = ring.AddComponent<Image>();
    image.sprite = UiFocus::kRingPicture;
    image.raycastTarget = false;
    return &ring;
}

bool KeyDown(const InputFrame& frame, KeyCode key) { return frame.keysDown[static_cast<std::size_t>(key)]; }

}  // namespace

namespace {
// Filled anew for every key; kept, so that keys in a running level allocate nothing.
const std::vector<GameObject*>& FocusableNow() {
    static std::vector<GameObject*> widgets;
    widgets.clear();
    for (const auto& object : World::Objects()) {
        if (object->transform().parent() == nullptr) Collect(*object, widgets);
    }
    return widgets;
}
}  // namespace

std::vector<GameObject*> UiFocus::Focusable() { return FocusableNow(); }

GameObject* UiFocus::DefaultIn(const std::vector<GameObject*>& widgets) {
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        if (const auto* button = (*it)->GetComponent<Button>(); button != nullptr && button->isDefault) return *it;
    }
    return nullptr;
}

GameObject* UiFocus::focused() { return focused_.Get(); }
bool UiFocus::shown() { return shown_ && focused_.Get() != nullptr; }

void UiFocus::ShowRing(bool show) {
    GameObject* widget = focused_.Get();
    if (widget == nullptr) return;
    // A slider shows its own mark.
    const bool ownMark = widget->GetComponent<Slider>() != nullptr;
    GameObject* ring = RingOf(*widget, show && !ownMark);
    if (ring != nullptr && ring->activeSelf() != (show && !ownMark)) ring->SetActive(show && !ownMark);
}

void UiFocus::Focus(GameObject& widget, bool show) {
    if (focused_.Get() != &widget) ShowRing(false);
    focused_ = Handle<GameObject>(&widget);
    shown_ = show;
    ShowRing(show);
}

void UiFocus::Clear() {
    ShowRing(false);
    focused_.Reset();
    shown_ = false;
}

void UiFocus::OnPointerPress(GameObject* receiver) {
    if (receiver != nullptr && IsFocusable(*receiver)) {
        Focus(*receiver, false);
    } else if (focused_.Get() != nullptr) {
        Focus(*focused_.Get(), false);
    }
}

bool UiFocus::Process(const InputFrame& frame) {
    const bool tab = KeyDown(frame, KeyCode::Tab);
    const bool back = tab && frame.keysHeld[static_cast<std::size_t>(KeyCode::Shift)];
    Vector2 dir{};
    if (KeyDown(frame, KeyCode::UpArrow)) dir = {0, 1};
    if (KeyDown(frame, KeyCode::DownArrow)) dir = {0, -1};
    if (KeyDown(frame, KeyCode::LeftArrow)) dir = {-1, 0};
    if (KeyDown(frame, KeyCode::RightArrow)) dir = {1, 0};
    const bool press = KeyDown(frame, KeyCode::Return) || (spacePresses && KeyDown(frame, KeyCode::Space));
    const bool moves = tab || dir.x != 0 || dir.y != 0;
    // Only keys need the layer: a ring rides on its widget and goes with it.
    if (!moves && !press) return false;

    const std::vector<GameObject*>& widgets = FocusableNow();
    GameObject* current = focused_.Get();
    bool handedOver = false;
    if (current != nullptr && std::find(widgets.begin(), widgets.end(), current) == widgets.end()) {
        // Gone under a panel, or away: a shown focus passes to the new layer's default, and the
        // key that finds it there only shows it.
        const bool wasShown = shown_;
        Clear();
        current = nullptr;
        if (wasShown && !widgets.empty()) {
            GameObject* start = DefaultIn(widgets);
            Focus(start != nullptr ? *start : *widgets.front(), true);
            current = focused_.Get();
            handedOver = true;
        }
    }
    if (moves && !handedOver && !widgets.empty()) {
        const bool slider = current != nullptr && current->GetComponent<Slider>() != nullptr;
        GameObject* target = nullptr;
        if ((slider && dir.x != 0) || ((current == nullptr || !shown_) && dir.x != 0)) {
            // A focused slider steps itself; and Left and Right steer a runner too, so they only
            // move a focus already shown.
            target = nullptr;
        } else if (current == nullptr || !shown_) {
            target = current != nullptr ? current : DefaultIn(widgets);
            if (target == nullptr) target = widgets.front();
        } else if (tab) {
            const auto at = std::find(widgets.begin(), widgets.end(), current) - widgets.begin();
            const auto count = static_cast<std::ptrdiff_t>(widgets.size());
            target = widgets[static_cast<std::size_t>((at + (back ? count - 1 : 1)) % count)];
        } else {
            target = Nearest(*current, dir, widgets);
            if (target == nullptr) target = current;
        }
        if (target != nullptr) {
            Focus(*target, true);
            if (ScrollRect* scroll = ScrollViewAbove(*target)) scroll->ScrollIntoView(ScreenRectOf(*target));
        }
    }
    if (!press) return false;
    if (current != nullptr && shown_) {
        if (auto* button = current->GetComponent<Button>()) return button->Click();
    }
    if (GameObject* fallback = DefaultIn(widgets)) return fallback->GetComponent<Button>()->Click();
    return false;
}

}  // namespace engine
