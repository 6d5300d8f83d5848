#pragma once
// Window events turned into the engine's per-frame input: the mouse or the first finger is the
// primary pointer, later fingers count as extra touches, and a few keys map to engine keys.
// Pointer and key changes carry the moment they were taken from the window system (the window
// pumps events while it waits out a frame, so that moment is within about a millisecond of the
// event at any frame rate), on the performance counter in seconds.
#include <SDL.h>

#include <array>
#include <cstdint>

#include "engine/input.h"

namespace platform::sdl {

[[nodiscard]] engine::KeyCode MapKey(SDL_Keycode key);

class SdlInput final : public engine::InputSource {
public:
    // `windowWidth`/`windowHeight` are the window's size in the units of mouse events;
    // `screenWidth`/`screenHeight` the engine's screen in pixels (the drawable may be larger).
    void SetSizes(int windowWidth, int windowHeight, int screenWidth, int screenHeight);
    // Folds one event into the frame being gathered, taken from the window system at `stamp`
    // (NowSeconds() when it was pumped).
    void Handle(const SDL_Event& event, double stamp);
    void Handle(const SDL_Event& event) { Handle(event, NowSeconds()); }
    // A key pressed (down) or let go at `stamp`, from the keyboard or another device (a game
    // controller).
    void SetKey(engine::KeyCode key, bool down, double stamp);
    void SetKey(engine::KeyCode key, bool down) { SetKey(key, down, NowSeconds()); }
    // The performance counter in seconds: the clock of the stamps.
    [[nodiscard]] static double NowSeconds();
    // Hands over the gathered frame and starts the next one (held state carries on).
    void Poll(std::int64_t frame, engine::InputFrame& out) override;

private:
    [[nodiscard]] engine::Vector2 FromWindow(float x, float y) const;
    [[nodiscard]] engine::Vector2 FromNormalized(float x, float y) const;
    void PointerDown(engine::Vector2 position, double stamp);
    void PointerUp(engine::Vector2 position, double stamp);
    void PointerMove(engine::Vector2 position, double stamp);

    engine::InputFrame frame_;
    // The stamps of frame_'s pointer and key events, turned into ages when the frame is handed over.
    engine::PointerStamps stamps_{};
    std::array<double, engine::InputFrame::kMaxKeyEvents> keyStamps_{};
    SDL_FingerID primaryFinger_ = 0;
    bool fingerIsPrimary_ = false;
    int fingers_ = 0;
    float windowWidth_ = 1080, windowHeight_ = 1920;
    float screenWidth_ = 1080, screenHeight_ = 1920;
};

}  // namespace platform::sdl
