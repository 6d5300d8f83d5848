#pragma once
// The page's pointer, touch and key events turned into the engine's per-frame input, as the
// desktop's SdlInput does: the mouse or the first finger is the primary pointer, later fingers
// count as extra touches. Events keep the browser's stamps (performance.now milliseconds), so a
// tap is timed to when the finger landed, not to the next animation frame.
#include <emscripten/html5.h>

#include <array>
#include <cstdint>

#include "engine/input.h"

namespace platform::web {

// The engine key for a DOM KeyboardEvent.code ("ArrowLeft", "KeyA", ...).
[[nodiscard]] engine::KeyCode MapKey(const char* code);

class WebInput final : public engine::InputSource {
public:
    // The canvas in CSS pixels (events come in those) and the engine's screen in device pixels.
    void SetSizes(float cssWidth, float cssHeight, int screenWidth, int screenHeight);
    // Listens to the canvas's pointer and touch events and the window's keys.
    void Listen(const char* canvas);
    // The page went out of sight or came back.
    void SetVisible(bool visible) { frame_.focused = visible; }
    void Poll(std::int64_t frame, engine::InputFrame& out) override;

private:
    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* self);
    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* self);
    static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void* self);
    static EM_BOOL OnWheel(int type, const EmscriptenWheelEvent* event, void* self);
    [[nodiscard]] engine::Vector2 FromCss(long x, long y) const;
    void PointerDown(engine::Vector2 position, double stamp);
    void PointerUp(engine::Vector2 position, double stamp);
    void PointerMove(engine::Vector2 position, double stamp);

    engine::InputFrame frame_;
    engine::PointerStamps stamps_{};
    long primaryTouch_ = -1;  // identifier of the finger that is the primary pointer
    int touches_ = 0;
    float cssWidth_ = 390, cssHeight_ = 844;
    float screenWidth_ = 1080, screenHeight_ = 1920;
};

}  // namespace platform::web
