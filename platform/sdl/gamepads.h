#pragma once
// SDL game controllers as the keys the screens and the runner already read: the left stick or
// the d-pad are the arrow keys (they steer and move the focus), A is Return (the focused or main
// button), B is Escape (back) and Start is Pause. While it lives, a crash or a Perfect rumbles
// the controllers that have motors (engine::Rumble).
#include <SDL.h>

#include <functional>
#include <vector>

#include "engine/input.h"

namespace platform::sdl {

class Gamepads {
public:
    // `key(code, down)` is told of every key a controller presses or lets go.
    using KeyChange = std::function<void(engine::KeyCode, bool)>;
    explicit Gamepads(KeyChange key);
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Opens and closes controllers as they come and go and turns their buttons and stick into
    // keys; false for an event that is not a controller's.
    bool Handle(const SDL_Event& event);
    [[nodiscard]] std::size_t count() const { return open_.size(); }

private:
    void Stick(int axis, int value);
    static void Rumble(float low, float high, int milliseconds);

    KeyChange key_;
    std::vector<SDL_GameController*> open_;
    // The stick's side on each axis (-1, 0, 1), so crossing the dead zone presses once.
    int stickX_ = 0;
    int stickY_ = 0;
};

}  // namespace platform::sdl
