#pragma once
// A window with a GL 3.3 core context, the SDL input source and the renderer; Run drives the
// engine's frame loop on the steady clock until the window closes or the game quits.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/console_overlay.h"
#include "platform/sdl/gamepads.h"
#include "platform/sdl/gl_renderer.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/window_memory.h"

struct SDL_Window;

namespace platform::sdl {

// Whether a display can be opened (initialises SDL video; `error` says why not).
[[nodiscard]] bool DisplayAvailable(std::string* error);

struct WindowOptions {
    int width = 540;
    int height = 960;
    std::string title = "Starhop";
    std::string screenshotPath;    // when set, the window is written there as PNG and the run ends
    double screenshotSeconds = 3;  // real seconds after the first frame
    bool vsync = true;
    // Frames a second at most; 0 holds none beyond VSync (without VSync: the game's target rate).
    int frameRateCap = 0;
    // A hitch of `hitchSeconds` every `hitchEverySeconds` of real time (timing checks).
    double hitchEverySeconds = 0;
    double hitchSeconds = 0;
    // Closes the window after this many seconds (0: never).
    double quitAfterSeconds = 0;
    bool fullscreen = false;  // F11 and Alt+Enter switch at any time
    // Where the window was last time (its size is width and height above), and whether to keep
    // its size, place and full-screen state for next time when it closes.
    std::optional<RememberedWindow> place;
    bool remember = false;
};

class DesktopWindow {
public:
    [[nodiscard]] static std::unique_ptr<DesktopWindow> Open(const WindowOptions& options, std::string* error);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Installs input, screen size, the steady clock and the render system. Call after
    // FrameLoop::Reset and before scenes load. With `pointer`, that source moves the pointer
    // (a bot playing in the window) while the keyboard still works.
    void Install(engine::InputSource* pointer = nullptr);
    // Runs frames until the window closes, the application asks to quit or the screenshot is
    // taken. Returns whether the screenshot was written.
    bool Run();

private:
    DesktopWindow() = default;
    void UpdateSizes();
    // Between full screen and the window it was before; F11 and Alt+Enter.
    void ToggleFullscreen();
    // The window's size and place while it is not full screen.
    void NoteWindowedPlace();
    // Sizes and places the window inside the display's usable area.
    void FitIntoDisplay();
    [[nodiscard]] bool WriteScreenshot(int width, int height) const;
    // Takes every waiting window event, stamped now; sets `closed` when the window closes.
    void PumpEvents(bool& closed);
    // Sleeps until `until` (performance counter seconds) in slices of about a millisecond,
    // taking window events between them so that each is stamped close to when it came.
    void WaitUntil(double until, bool& closed);
    // Applies a change of the frame-rate cap or VSync made while the game runs.
    void FollowPacing();
    // The display's refresh period in seconds (60 Hz when it does not say).
    [[nodiscard]] double RefreshPeriod() const;
    // Logs what the frames cost to update and draw (without the wait), once the window closes.
    void LogFrameWork() const;

    // Another source's pointer (a bot, a script) with the window's keys and the source's own.
    class PointerFrom final : public engine::InputSource {
    public:
        PointerFrom(SdlInput& keys, engine::InputSource& pointer) : keys_(keys), pointer_(pointer) {}
        void Poll(std::int64_t frame, engine::InputFrame& out) override;

    private:
        SdlInput& keys_;
        engine::InputSource& pointer_;
    };

    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool vsync_ = false;
    std::uint64_t pacingSeen_ = 0;
    int drawableWidth_ = 0, drawableHeight_ = 0;
    SdlInput input_;
    std::unique_ptr<Gamepads> gamepads_;
    RememberedWindow windowed_;  // the last size and place out of full screen
    std::unique_ptr<PointerFrom> botInput_;
    std::unique_ptr<GlRenderer> renderer_ = std::make_unique<GlRenderer>();
    std::unique_ptr<ConsoleOverlay> console_;
    int renderSystem_ = 0;
    std::vector<float>
        frameWorkMs_;  // update and draw of each frame (with the swap without VSync); reserved at opening
};

}  // namespace platform::sdl
