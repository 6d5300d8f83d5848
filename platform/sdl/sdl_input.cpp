/*
 * Collects SDL events into one engine input frame and hands it over when polled. Handle sorts
 * mouse, finger, key, wheel and focus events into frame_, with time stamps kept beside the queued
 * pointer and key events. Poll turns the stamps into ages, copies the frame out and clears what
 * belongs to a single frame, while held keys and focus carry on. Stamps passed to Handle must come
 * from the clock NowSeconds reads, and SetSizes must follow size changes for pointer positions to
 * come out right.
 */
#include "platform/sdl/sdl_input.h"

#include <algorithm>

namespace platform::sdl {

// Goes by key code, so letters follow the keyboard layout, not the key's position. Unlisted keys
// become None, which Handle drops.
engine::KeyCode MapKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return engine::KeyCode::Escape;
        case SDLK_DOWN: return engine::KeyCode::DownArrow;
        case SDLK_UP: return engine::KeyCode::UpArrow;
        case SDLK_LEFT: return engine::KeyCode::LeftArrow;
        case SDLK_RIGHT: return engine::KeyCode::RightArrow;
        case SDLK_SPACE: return engine::KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return engine::KeyCode::Return;
        case SDLK_BACKQUOTE: return engine::KeyCode::BackQuote;
        case SDLK_F1: return engine::KeyCode::F1;
        case SDLK_a: return engine::KeyCode::A;
        case SDLK_d: return engine::KeyCode::D;
        case SDLK_TAB: return engine::KeyCode::Tab;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return engine::KeyCode::Shift;
        case SDLK_PAUSE: return engine::KeyCode::Pause;
        default: return engine::KeyCode::None;
    }
}

// Raises sizes below 1 to 1, so that FromWindow cannot divide by zero.
void SdlInput::SetSizes(int windowWidth, int windowHeight, int screenWidth, int screenHeight) {
    windowWidth_ = static_cast<float>(std::max(windowWidth, 1));
    windowHeight_ = static_cast<float>(std::max(windowHeight, 1));
    screenWidth_ = static_cast<float>(std::max(screenWidth, 1));
    screenHeight_ = static_cast<float>(std::max(screenHeight, 1));
}

// Window units and screen pixels can differ on high-density displays: with an 800x600 window and a
// 1600x1200 screen, (200, 150) becomes (400, 900).
engine::Vector2 SdlInput::FromWindow(float x, float y) const {
    // Window y runs down from the top; the engine's runs up from the bottom.
    return {x / windowWidth_ * screenWidth_, (windowHeight_ - y) / windowHeight_ * screenHeight_};
}

// SDL gives touch positions as fractions of the window, so its size is not needed: (0.25, 0.25) on
// a 1600x1200 screen becomes (400, 900).
engine::Vector2 SdlInput::FromNormalized(float x, float y) const { return {x * screenWidth_, (1 - y) * screenHeight_}; }

void SdlInput::PointerDown(engine::Vector2 position, double stamp) {
    engine::PointerDownAt(frame_, stamps_, position, stamp);
}

void SdlInput::PointerUp(engine::Vector2 position, double stamp) {
    engine::PointerUpAt(frame_, stamps_, position, stamp);
}

void SdlInput::PointerMove(engine::Vector2 position, double stamp) {
    engine::PointerMoveAt(frame_, stamps_, position, stamp);
}

double SdlInput::NowSeconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

void SdlInput::Handle(const SDL_Event& event, double stamp) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL can report a touch as mouse events too, marked SDL_TOUCH_MOUSEID; taking both
            // would press twice. The real mouse is ignored while a finger leads.
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT &&
                !fingerIsPrimary_) {
                PointerDown(FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y)), stamp);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT &&
                !fingerIsPrimary_) {
                PointerUp(FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y)), stamp);
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID && !fingerIsPrimary_) {
                PointerMove(FromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)), stamp);
            }
            break;
        case SDL_FINGERDOWN:
            ++fingers_;
            // One finger at a time drives the pointer; a finger landing while the pointer is held
            // counts just as an extra touch.
            if (!fingerIsPrimary_ && !frame_.pointerHeld) {
                fingerIsPrimary_ = true;
                primaryFinger_ = event.tfinger.fingerId;
                PointerDown(FromNormalized(event.tfinger.x, event.tfinger.y), stamp);
            }
            break;
        case SDL_FINGERUP:
            fingers_ = std::max(fingers_ - 1, 0);
            // When the leading finger lifts, none of those still down takes over.
            if (fingerIsPrimary_ && event.tfinger.fingerId == primaryFinger_) {
                fingerIsPrimary_ = false;
                PointerUp(FromNormalized(event.tfinger.x, event.tfinger.y), stamp);
            }
            break;
        case SDL_FINGERMOTION:
            if (fingerIsPrimary_ && event.tfinger.fingerId == primaryFinger_) {
                PointerMove(FromNormalized(event.tfinger.x, event.tfinger.y), stamp);
            }
            break;
        case SDL_MOUSEWHEEL: {
            // preciseY carries fractions of a notch, and y steps in when it is 0. A flipped wheel
            // is negated: -1.5 adds 1.5.
            const float notches = event.wheel.preciseY != 0 ? event.wheel.preciseY : static_cast<float>(event.wheel.y);
            frame_.wheel += event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches;
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const engine::KeyCode key = MapKey(event.key.keysym.sym);
            if (key == engine::KeyCode::None) break;
            if (event.type == SDL_KEYDOWN && event.key.repeat != 0) {  // held, not pressed again
                frame_.keysHeld[static_cast<std::size_t>(key)] = true;
                break;
            }
            SetKey(key, event.type == SDL_KEYDOWN, stamp);
            break;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST || event.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                event.window.event == SDL_WINDOWEVENT_HIDDEN) {
                frame_.focused = false;
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                frame_.focused = true;
            }
            break;
        default: break;
    }
    // Two fingers with the first leading give 2 - 1 = 1 extra touch; one finger beside a held
    // mouse button gives 1 - 0 = 1.
    const int primary = frame_.pointerHeld && fingerIsPrimary_ ? 1 : 0;
    frame_.extraTouches = std::max(fingers_ - primary, 0);
}

void SdlInput::SetKey(engine::KeyCode key, bool down, double stamp) {
    // A full queue drops the event, yet the key arrays below are still updated. The stamp is
    // stored first, while keyEventCount is still the new event's slot.
    if (frame_.keyEventCount < frame_.keyEvents.size()) {
        keyStamps_[frame_.keyEventCount] = stamp;
        frame_.AddKeyEvent({key, down, 0});
    }
    const auto index = static_cast<std::size_t>(key);
    // Stays set until Poll, so a key pressed and released between two polls reads as down but not
    // held.
    if (down) frame_.keysDown[index] = true;
    frame_.keysHeld[index] = down;
}

void SdlInput::Poll(std::int64_t /*frame*/, engine::InputFrame& out) {
    const double now = NowSeconds();
    for (std::size_t i = 0; i < frame_.pointerEventCount; ++i) {
        // A stamp of 10.034 polled at 10.050 gives 0.016 seconds; a stamp later than now gives 0.
        frame_.pointerEvents[i].secondsBeforeFrame = std::max(0.0, now - stamps_[i]);
    }
    for (std::size_t i = 0; i < frame_.keyEventCount; ++i) {
        frame_.keyEvents[i].secondsBeforeFrame = std::max(0.0, now - keyStamps_[i]);
    }
    out = frame_;
    // Cleared after the copy, or the engine would lose the events. pointerHeld, keysHeld, focused
    // and extraTouches are kept because they last beyond one frame.
    frame_.pointerEventCount = 0;
    frame_.keyEventCount = 0;
    frame_.pointerDown = false;
    frame_.pointerUp = false;
    frame_.keysDown.fill(false);
    frame_.wheel = 0;
}

}  // namespace platform::sdl
