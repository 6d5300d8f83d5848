/*
 * Turns SDL controller events into key presses and releases, and passes rumble requests on to the
 * open controllers. Handle is the way in: device events keep the list of open controllers up to
 * date, buttons map straight to a key, and stick motion goes through Stick, which calls back when
 * the stick changes side. Rumble is static, so it reaches the instance through the shared pointer
 * that the constructor sets and the destructor clears.
 */
#include "platform/sdl/gamepads.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/log.h"
#include "engine/rumble.h"

namespace platform::sdl {
namespace {

// Past this the stick presses its arrow; it lets go only back inside the smaller one, so a stick
// resting near the edge does not flicker.
constexpr int kPressAt = 16000;
constexpr int kReleaseAt = 8000;

Gamepads* live = nullptr;  // the one whose controllers rumble

engine::KeyCode ButtonKey(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return engine::KeyCode::LeftArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return engine::KeyCode::RightArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return engine::KeyCode::UpArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return engine::KeyCode::DownArrow;
        case SDL_CONTROLLER_BUTTON_A: return engine::KeyCode::Return;
        case SDL_CONTROLLER_BUTTON_B: return engine::KeyCode::Escape;
        case SDL_CONTROLLER_BUTTON_START: return engine::KeyCode::Pause;
        default: return engine::KeyCode::None;
    }
}

// The gap between the two limits makes the answer depend on the previous side: 17000 gives 1, a
// fall to 9000 keeps 1, and 8000 gives 0. Coming from 0, the same 9000 stays 0.
int Side(int previous, int value) {
    if (value <= -kPressAt) return -1;
    if (value >= kPressAt) return 1;
    if (previous != 0 && std::abs(value) > kReleaseAt) return previous;
    return 0;
}

}  // namespace

Gamepads::Gamepads(KeyChange key) : key_(std::move(key)) {
    // If the subsystem does not start, the object still exists with an empty list, and no motor is
    // registered.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        engine::LogWarning(std::string("desktop: no game controllers (") + SDL_GetError() + ")");
        return;
    }
    // Controllers plugged in before the window opened arrive as device-added events too.
    live = this;
    engine::Rumble::SetMotor(&Gamepads::Rumble);
}

Gamepads::~Gamepads() {
    // A newer instance may have taken over the motor; then its registration is left alone.
    if (live == this) {
        live = nullptr;
        engine::Rumble::SetMotor(nullptr);
    }
    // Closed while the subsystem is still up, since quitting it first would leave these pointers
    // dangling.
    for (SDL_GameController* controller : open_) SDL_GameControllerClose(controller);
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepads::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
                open_.push_back(controller);
                engine::LogInfo(std::string("desktop: game controller \"") + SDL_GameControllerName(controller) + "\"" +
                                (SDL_GameControllerHasRumble(controller) == SDL_TRUE ? ", with rumble" : ""));
            }
            return true;
        case SDL_CONTROLLERDEVICEREMOVED: {
            // SDL gives a device index when a controller is added but an instance id when it is
            // removed, so the id is compared with that of each open controller.
            const auto gone = std::find_if(open_.begin(), open_.end(), [&](SDL_GameController* controller) {
                return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == event.cdevice.which;
            });
            if (gone != open_.end()) {
                SDL_GameControllerClose(*gone);
                open_.erase(gone);
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const engine::KeyCode key = ButtonKey(event.cbutton.button); key != engine::KeyCode::None) {
                key_(key, event.type == SDL_CONTROLLERBUTTONDOWN);
            }
            return true;
        case SDL_CONTROLLERAXISMOTION: Stick(event.caxis.axis, event.caxis.value); return true;
        default: return false;
    }
}

void Gamepads::Stick(int axis, int value) {
    const bool horizontal = axis == SDL_CONTROLLER_AXIS_LEFTX;
    if (!horizontal && axis != SDL_CONTROLLER_AXIS_LEFTY) return;
    int& side = horizontal ? stickX_ : stickY_;
    const int now = Side(side, value);
    if (now == side) return;
    // The stick's y grows downwards.
    const engine::KeyCode negative = horizontal ? engine::KeyCode::LeftArrow : engine::KeyCode::UpArrow;
    const engine::KeyCode positive = horizontal ? engine::KeyCode::RightArrow : engine::KeyCode::DownArrow;
    // The old key goes up before the new one goes down. A jump from -1 to 1 in one event sends
    // left up, then right down, so both are not held at once.
    if (side != 0) key_(side < 0 ? negative : positive, false);
    if (now != 0) key_(now < 0 ? negative : positive, true);
    side = now;
}

void Gamepads::Rumble(float low, float high, int milliseconds) {
    if (live == nullptr) return;
    // Clamped first, because converting a float outside the Uint16 range is undefined; 0.5 becomes
    // 32767.
    const auto strength = [](float value) { return static_cast<Uint16>(std::clamp(value, 0.0F, 1.0F) * 0xFFFF); };
    for (SDL_GameController* controller : live->open_) {
        if (SDL_GameControllerHasRumble(controller) == SDL_TRUE) {
            SDL_GameControllerRumble(controller, strength(low), strength(high), static_cast<Uint32>(milliseconds));
        }
    }
}

}  // namespace platform::sdl
