/*
 * Gathers the browser's mouse, touch, wheel and key events into a pending input frame that Poll
 * hands to the engine. Listen registers static handlers that get this object back as their user
 * pointer, convert positions with the sizes from SetSizes and write into frame_. Mouse and first
 * finger drive one shared pointer, while further fingers are only counted. Poll copies the frame
 * out and resets what belongs to a single frame; held keys and the held pointer carry over.
 */
#include "platform/web/web_input.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

namespace platform::web {

// Codes name a key's position, not its letter, so "KeyA" is the same physical key on every layout.
// Two codes may share one engine key, such as Enter and NumpadEnter; releasing either then ends
// the hold for both. An unlisted code gives None.
engine::KeyCode MapKey(const char* code) {
    struct Entry {
        const char* code;
        engine::KeyCode key;
    };
    static constexpr Entry kKeys[] = {
        {"Escape", engine::KeyCode::Escape},
        {"BrowserBack", engine::KeyCode::Escape},
        {"ArrowDown", engine::KeyCode::DownArrow},
        {"ArrowUp", engine::KeyCode::UpArrow},
        {"ArrowLeft", engine::KeyCode::LeftArrow},
        {"ArrowRight", engine::KeyCode::RightArrow},
        {"Space", engine::KeyCode::Space},
        {"Enter", engine::KeyCode::Return},
        {"NumpadEnter", engine::KeyCode::Return},
        {"Backquote", engine::KeyCode::BackQuote},
        {"F1", engine::KeyCode::F1},
        {"KeyA", engine::KeyCode::A},
        {"KeyD", engine::KeyCode::D},
    };
    for (const Entry& entry : kKeys) {
        if (std::strcmp(entry.code, code) == 0) return entry.key;
    }
    return engine::KeyCode::None;
}

// The floor of 1 keeps FromCss from dividing by zero while the canvas has no size. The sizes are
// stored, so this must be called again when the canvas changes.
void WebInput::SetSizes(float cssWidth, float cssHeight, int screenWidth, int screenHeight) {
    cssWidth_ = std::max(cssWidth, 1.0F);
    cssHeight_ = std::max(cssHeight, 1.0F);
    screenWidth_ = static_cast<float>(std::max(screenWidth, 1));
    screenHeight_ = static_cast<float>(std::max(screenHeight, 1));
}

// The browser side keeps the raw this pointer, so the object must neither move nor be destroyed
// while the callbacks are registered.
void WebInput::Listen(const char* canvas) {
    emscripten_set_mousedown_callback(canvas, this, true, &WebInput::OnMouse);
    // Releases and drags past the canvas's edge still count, as on a phone's whole screen.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebInput::OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebInput::OnMouse);
    emscripten_set_touchstart_callback(canvas, this, true, &WebInput::OnTouch);
    emscripten_set_touchend_callback(canvas, this, true, &WebInput::OnTouch);
    emscripten_set_touchmove_callback(canvas, this, true, &WebInput::OnTouch);
    emscripten_set_touchcancel_callback(canvas, this, true, &WebInput::OnTouch);
    emscripten_set_wheel_callback(canvas, this, true, &WebInput::OnWheel);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebInput::OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebInput::OnKey);
}

// With a 400 by 300 CSS canvas and an 800 by 600 screen, the point (100, 75) becomes (200, 450).
// Nothing is clamped, so a drag past the edge gives positions outside the screen.
engine::Vector2 WebInput::FromCss(long x, long y) const {
    // CSS y runs down from the top; the engine's runs up from the bottom.
    return {static_cast<float>(x) / cssWidth_ * screenWidth_,
            (cssHeight_ - static_cast<float>(y)) / cssHeight_ * screenHeight_};
}

// The stamp is kept in stamps_ beside the event in frame_, because its age is only known once Poll
// runs.
void WebInput::PointerDown(engine::Vector2 position, double stamp) {
    engine::PointerDownAt(frame_, stamps_, position, stamp);
}

void WebInput::PointerUp(engine::Vector2 position, double stamp) {
    engine::PointerUpAt(frame_, stamps_, position, stamp);
}

void WebInput::PointerMove(engine::Vector2 position, double stamp) {
    engine::PointerMoveAt(frame_, stamps_, position, stamp);
}

EM_BOOL WebInput::OnMouse(int type, const EmscriptenMouseEvent* event, void* self) {
    auto& input = *static_cast<WebInput*>(self);
    // A touch screen sends mouse events after its touches; the fingers already counted.
    if (input.primaryTouch_ >= 0 || input.touches_ > 0) return EM_FALSE;
    const engine::Vector2 at = input.FromCss(event->targetX, event->targetY);
    // Only button 0, normally the left one, acts as the pointer.
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && event->button == 0) input.PointerDown(at, event->timestamp);
    if (type == EMSCRIPTEN_EVENT_MOUSEUP && event->button == 0) input.PointerUp(at, event->timestamp);
    // Moves count only during a press; hovering leaves no events.
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && input.frame_.pointerHeld) input.PointerMove(at, event->timestamp);
    return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;
}

EM_BOOL WebInput::OnTouch(int type, const EmscriptenTouchEvent* event, void* self) {
    auto& input = *static_cast<WebInput*>(self);
    int down = 0;
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = event->touches[i];
        const bool ends = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
        if (!ends) ++down;
        // Browsers list resting fingers along with the one that caused the event; those take no
        // part in pointer handling.
        if (touch.isChanged == 0) continue;
        const engine::Vector2 at = input.FromCss(touch.targetX, touch.targetY);
        // A finger becomes the pointer only when it lands while neither another finger nor the
        // mouse holds it.
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART && input.primaryTouch_ < 0 && !input.frame_.pointerHeld) {
            input.primaryTouch_ = touch.identifier;
            input.PointerDown(at, event->timestamp);
        } else if (touch.identifier == input.primaryTouch_) {
            if (ends) {
                // The next finger to land can now take the pointer. Fingers already resting do not
                // inherit it, as only a touch start chooses one.
                input.primaryTouch_ = -1;
                input.PointerUp(at, event->timestamp);
            } else {
                input.PointerMove(at, event->timestamp);
            }
        }
    }
    input.touches_ = down;
    // The finger acting as the pointer is not an extra: when a second one lands, touches_ is 2 and
    // extraTouches 1. If the mouse holds the pointer, nothing is subtracted.
    const int primary = input.frame_.pointerHeld && input.primaryTouch_ >= 0 ? 1 : 0;
    input.frame_.extraTouches = std::max(input.touches_ - primary, 0);
    // Taken: no page scroll, zoom or emulated mouse events on the game.
    return EM_TRUE;
}

EM_BOOL WebInput::OnWheel(int /*type*/, const EmscriptenWheelEvent* event, void* self) {
    auto& input = *static_cast<WebInput*>(self);
    // Browsers report pixels (or lines); about 100 pixels or 3 lines make one notch, away from the user positive.
    const double notches = event->deltaMode == DOM_DELTA_PIXEL ? event->deltaY / 100.0 : event->deltaY / 3.0;
    // deltaY grows towards the user, hence the minus: -200 pixels add 2 notches. Several events
    // between two polls add up.
    input.frame_.wheel -= static_cast<float>(notches);
    return EM_TRUE;
}

EM_BOOL WebInput::OnKey(int type, const EmscriptenKeyboardEvent* event, void* self) {
    auto& input = *static_cast<WebInput*>(self);
    const engine::KeyCode key = MapKey(event->code);
    // Keys the game does not know are left to the browser, so its own shortcuts keep working.
    if (key == engine::KeyCode::None) return EM_FALSE;
    const auto index = static_cast<std::size_t>(key);
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
        // Auto-repeat keeps a key held without reporting a new press.
        if (event->repeat == 0) input.frame_.keysDown[index] = true;
        input.frame_.keysHeld[index] = true;
    } else {
        // keysDown is left alone, so a key tapped and released between two polls still shows as
        // pressed once.
        input.frame_.keysHeld[index] = false;
    }
    return EM_TRUE;  // the page does not scroll on the arrows and Space
}

void WebInput::Poll(std::int64_t /*frame*/, engine::InputFrame& out) {
    // Event stamps are on the page's performance.now clock, as is emscripten_get_now.
    const double now = emscripten_get_now();
    // Ages must be filled in before the copy below. Stamps are in milliseconds: an event at 1000
    // polled at 1016 is 0.016 seconds old. An event stamped later than now counts as age 0.
    for (std::size_t i = 0; i < frame_.pointerEventCount; ++i) {
        frame_.pointerEvents[i].secondsBeforeFrame = std::max(0.0, (now - stamps_[i]) / 1000.0);
    }
    out = frame_;
    // Resetting the count is enough to drop the events, since new ones start again at index 0.
    // pointerHeld, keysHeld and extraTouches describe a lasting state and are kept until an event
    // changes them.
    frame_.pointerEventCount = 0;
    frame_.pointerDown = false;
    frame_.pointerUp = false;
    frame_.keysDown.fill(false);
    frame_.wheel = 0;
}

}  // namespace platform::web
