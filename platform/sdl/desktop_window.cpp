/*
 * Opens the game's window with its GL context and runs the engine's frames in it. Open builds the
 * parts in order, Install hooks input, clock and drawing into the engine, and Run then repeats
 * events, tick, console, swap and wait until something ends it. Events are also taken during the
 * waits, so input and size changes can arrive between ticks. Pacing rests on vsync_, which holds
 * what the driver granted, and on the cap in options_, both refreshed when the engine's pacing
 * settings change. The destructor undoes the hooks before it frees what they point to.
 */
#include "platform/sdl/desktop_window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/application.h"
#include "engine/dropped_files.h"
#include "engine/frame_loop.h"
#include "engine/frame_pacing.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/quality_governor.h"
#include "engine/quality_settings.h"
#include "engine/render_stats.h"
#include "engine/time.h"
#include "platform/sdl/window_placement.h"

namespace platform::sdl {

// On success SDL video stays initialised, which Open relies on; with a driver that shows nothing
// it is shut down again. `error` may be null.
bool DisplayAvailable(std::string* error) {
    // Initialises only when needed: SDL counts initialisations per subsystem, and the window's
    // destructor gives back just one.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_Init(SDL_INIT_VIDEO) != 0) {
        if (error != nullptr) *error = SDL_GetError();
        return false;
    }
    // SDL falls back to drivers that show nothing (offscreen, dummy) when there is no display;
    // only a real window system counts.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver != nullptr ? driver : "";
    if (name == "x11" || name == "wayland" || name == "cocoa" || name == "windows") return true;
    if (error != nullptr) *error = "no window system (video driver \"" + name + "\")";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
}

// Each early return destroys a half-built window, so the destructor has to cope with a missing
// window, context, console or gamepads.
std::unique_ptr<DesktopWindow> DesktopWindow::Open(const WindowOptions& options, std::string* error) {
    if (!DisplayAvailable(error)) return nullptr;
    std::unique_ptr<DesktopWindow> window(new DesktopWindow());
    window->options_ = options;
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window->window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                         options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window->window_ == nullptr) {
        if (error != nullptr) *error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    // The order matters: the window is fitted first, then its place is noted, and only then may it
    // go full screen, so that windowed_ has a real windowed size to return to.
    window->FitIntoDisplay();
    window->NoteWindowedPlace();
    if (options.fullscreen) window->ToggleFullscreen();
    window->context_ = SDL_GL_CreateContext(window->window_);
    if (window->context_ == nullptr) {
        if (error != nullptr) *error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    // The driver may refuse the swap interval; vsync_ is then false and Run paces by sleeping
    // instead.
    window->vsync_ = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    engine::FramePacing::Set(options.frameRateCap, options.vsync);
    // Read after Set, so that the window's own setting does not look like a change to
    // FollowPacing.
    window->pacingSeen_ = engine::FramePacing::Changes();
    if (!window->renderer_->Init(error)) return nullptr;
    window->console_ = std::make_unique<ConsoleOverlay>(window->window_, window->context_);
    // Room for 36000 frames, ten minutes at 60 a second. Run stops adding when it is full, so
    // recording never reallocates during play.
    window->frameWorkMs_.reserve(60 * 60 * 10);
    // The callback keeps this raw pointer. It stays valid because the window is on the heap and
    // cannot be copied, and the destructor drops the gamepads before input_ goes.
    SdlInput* keys = &window->input_;
    window->gamepads_ = std::make_unique<Gamepads>([keys](engine::KeyCode key, bool down) { keys->SetKey(key, down); });
    return window;
}

void DesktopWindow::FitIntoDisplay() {
    // SDL answers a negative index on failure; the first display stands in then.
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) {
        engine::LogWarning(std::string("desktop: no usable display area (") + SDL_GetError() +
                           "); the window stays as opened");
        return;
    }
    WindowFrame frame;
    // Known once the window manager framed the window; without one there is no frame.
    if (SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) frame = {};
    const ScreenArea placed =
        PlaceWindow(options_.width, options_.height, {usable.x, usable.y, usable.w, usable.h}, frame);
    SDL_SetWindowSize(window_, placed.width, placed.height);
    // Where it was last time, while that is still on the display whole.
    const bool placeFits = options_.place && options_.place->x - frame.left >= usable.x &&
                           options_.place->y - frame.top >= usable.y &&
                           options_.place->x + placed.width + frame.right <= usable.x + usable.w &&
                           options_.place->y + placed.height + frame.bottom <= usable.y + usable.h;
    // The check counts the frame and uses the fitted size, not the wanted one. On a usable area
    // 1920 wide from 0, with a 1 pixel border and a 540 wide window, a remembered x of 1400 ends
    // at 1941 and is refused, so the computed place is used.
    if (placeFits) {
        SDL_SetWindowPosition(window_, options_.place->x, options_.place->y);
    } else {
        SDL_SetWindowPosition(window_, placed.x, placed.y);
    }
    if (placed.width != options_.width || placed.height != options_.height) {
        engine::LogInfo("desktop: window " + std::to_string(placed.width) + "x" + std::to_string(placed.height) +
                        " to fit the display's usable " + std::to_string(usable.w) + "x" + std::to_string(usable.h));
    }
}

void DesktopWindow::NoteWindowedPlace() {
    // In full screen the size would be the display's, so the last windowed values are kept.
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
}

void DesktopWindow::ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    // Must come before the switch, while the window still has its own size and place.
    if (!full) NoteWindowedPlace();
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        engine::LogWarning(std::string("desktop: cannot switch full screen: ") + SDL_GetError());
        return;
    }
    // Not every window manager (nor none) gives the window its old size and place back.
    if (full) {
        SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    engine::LogInfo(full ? "desktop: full screen off" : "desktop: full screen");
}

// Takes things down in reverse of their dependence: the geometry is read while the window exists,
// the engine's hooks go while their targets live, and GL objects go before the context.
DesktopWindow::~DesktopWindow() {
    if (window_ != nullptr && options_.remember) {
        NoteWindowedPlace();
        RememberedWindow kept = windowed_;
        kept.fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        RememberWindow(kept);
    }
    gamepads_.reset();
    // The render system's callback holds `this`, so it must not stay in the frame loop after the
    // window is gone.
    if (renderSystem_ != 0 && engine::FrameLoop::HasSystem(renderSystem_))
        engine::FrameLoop::RemoveSystem(renderSystem_);
    // Clears the source only when it is one of this window's; a source installed later by someone
    // else is left alone.
    if (engine::Input::Source() == &input_ || (botInput_ != nullptr && engine::Input::Source() == botInput_.get())) {
        engine::Input::SetSource(nullptr);
    }
    if (context_ != nullptr) {
        console_.reset();
        renderer_.reset();  // its GL objects go before their context
        SDL_GL_DeleteContext(context_);
    }
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void DesktopWindow::UpdateSizes() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // On a high-DPI display the drawable is larger than the window: 540x960 at a scale of 2 draws
    // 1080x1920. Mouse events come in window units, so the input gets both sizes.
    SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
    engine::Screen::SetSize(drawableWidth_, drawableHeight_);
    input_.SetSizes(w, h, drawableWidth_, drawableHeight_);
}

// Polls both sources into the same `out`. The keyboard's state is copied aside first, so the
// second Poll cannot lose it, and is then merged back: a key is down or held if either source says
// so. Everything else is as the pointer source left it.
void DesktopWindow::PointerFrom::Poll(std::int64_t frame, engine::InputFrame& out) {
    keys_.Poll(frame, out);
    const auto keysDown = out.keysDown;
    const auto keysHeld = out.keysHeld;
    const auto keyEvents = out.keyEvents;
    const std::size_t keyEventCount = out.keyEventCount;
    pointer_.Poll(frame, out);
    // Keys from either: the window's keyboard and a script's key steps.
    for (std::size_t k = 0; k < keysDown.size(); ++k) {
        out.keysDown[k] = out.keysDown[k] || keysDown[k];
        out.keysHeld[k] = out.keysHeld[k] || keysHeld[k];
    }
    // The keyboard's events are added after those already in `out`, so each source keeps its own
    // order.
    for (std::size_t k = 0; k < keyEventCount; ++k) out.AddKeyEvent(keyEvents[k]);
}

void DesktopWindow::Install(engine::InputSource* pointer) {
    // Sizes are set first, so the first frame and the first poll already have them.
    UpdateSizes();
    engine::FrameLoop::SetClock(std::make_unique<engine::SteadyClock>());
    if (pointer != nullptr) {
        // Both sources are held by reference, so the caller's pointer source must live as long as
        // it is installed.
        botInput_ = std::make_unique<PointerFrom>(input_, *pointer);
        engine::Input::SetSource(botInput_.get());
    } else {
        engine::Input::SetSource(&input_);
    }
    // The callback reads the drawable size at each draw, so a resize takes effect without
    // installing again. The id is kept for the destructor.
    renderSystem_ = engine::FrameLoop::AddSystem(
        engine::FramePhase::Render, [this] { renderer_->Draw(drawableWidth_, drawableHeight_); }, true);
}

bool DesktopWindow::WriteScreenshot(int width, int height) const {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    // Rows are packed without padding to match the buffer. With GL's default alignment of 4, a 541
    // wide row of 1623 bytes would take 1624 and the read would run past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // GL returns the bottom row first, while PNG stores the top row first.
    stbi_flip_vertically_on_write(1);
    if (stbi_write_png(options_.screenshotPath.c_str(), width, height, 3, pixels.data(), width * 3) == 0) {
        engine::LogWarning("desktop: cannot write the screenshot " + options_.screenshotPath);
        return false;
    }
    engine::LogInfo("desktop: screenshot written to " + options_.screenshotPath);
    return true;
}

namespace {
double Seconds(Uint64 ticks) { return static_cast<double>(ticks) / static_cast<double>(SDL_GetPerformanceFrequency()); }
}  // namespace

// Offers each event in turn to the window, the gamepads, the console and the game's input; a taker
// among the first three keeps it from those after it. A quit only sets `closed`, and the rest of
// the queue is still emptied.
void DesktopWindow::PumpEvents(bool& closed) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        const double stamp = SdlInput::NowSeconds();
        if (event.type == SDL_QUIT) closed = true;
        if (event.type == SDL_DROPFILE && event.drop.file != nullptr) {
            engine::AddDroppedFile(event.drop.file);
            // SDL hands the path over to whoever receives the event, so it is freed here.
            SDL_free(event.drop.file);
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateSizes();
        // F11 and Alt+Enter are the window's; the game never sees them.
        if (event.type == SDL_KEYDOWN && event.key.repeat == 0 &&
            (event.key.keysym.sym == SDLK_F11 ||
             ((event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) &&
              (event.key.keysym.mod & KMOD_ALT) != 0))) {
            // Key repeats are left out of the test above, so holding the key switches once.
            ToggleFullscreen();
            continue;
        }
        // The gamepads come before the console, so what they take never reaches ImGui.
        if (gamepads_->Handle(event)) continue;
        if (!console_->Handle(event)) input_.Handle(event, stamp);
    }
}

void DesktopWindow::WaitUntil(double until, bool& closed) {
    // Linux wakes a sleeper within a few tens of microseconds of its time: sleeping the whole
    // wait costs no CPU and pacing stays exact; the slices are there for the input stamps.
    constexpr double kSlice = 0.001;
    for (;;) {
        // Runs before the time check, so events are taken at least once even when `until` has
        // already passed.
        PumpEvents(closed);
        const double left = until - Seconds(SDL_GetPerformanceCounter());
        if (left <= 0 || closed) return;
        // The last slice is cut to what is left: 2.4 ms is slept as about 1, 1 and 0.4.
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(left, kSlice)));
    }
}

// Compares a change counter, so in an ordinary frame this costs one comparison and leaves the swap
// interval alone.
void DesktopWindow::FollowPacing() {
    if (engine::FramePacing::Changes() == pacingSeen_) return;
    pacingSeen_ = engine::FramePacing::Changes();
    options_.frameRateCap = engine::FramePacing::frameRateCap();
    options_.vsync = engine::FramePacing::vsync();
    vsync_ = options_.vsync && SDL_GL_SetSwapInterval(1) == 0;
    // Covers both VSync turned off and VSync refused, so a refused request runs with no swap
    // interval and is paced by Run.
    if (!vsync_) SDL_GL_SetSwapInterval(0);
    engine::LogInfo("desktop: frame-rate cap " +
                    (options_.frameRateCap > 0 ? std::to_string(options_.frameRateCap) : std::string("none")) +
                    ", VSync " + (vsync_ ? "on" : "off"));
}

// Asked anew for each wait, as the window may have moved to another display; 144 Hz gives about
// 6.9 ms.
double DesktopWindow::RefreshPeriod() const {
    SDL_DisplayMode mode{};
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return 1.0 / mode.refresh_rate;
    return 1.0 / 60;
}

// Only the screenshot path can return true, and it leaves at once without logging the frame work;
// the other ways out reach the log and return false.
bool DesktopWindow::Run() {
    const bool wantsShot = !options_.screenshotPath.empty();
    const Uint64 opened = SDL_GetPerformanceCounter();
    double nextHitch = options_.hitchEverySeconds;
    // With VSync the swap waits for the refresh; the window waits the most of that itself, taking
    // input, and leaves the swap this much to block for.
    constexpr double kSwapMargin = 0.002;
    double lastSwap = Seconds(opened);
    bool closed = false;
    while (!engine::Application::IsQuitRequested() && !closed) {
        const Uint64 started = SDL_GetPerformanceCounter();
        const double elapsed = Seconds(started - opened);
        if (options_.quitAfterSeconds > 0 && elapsed >= options_.quitAfterSeconds) break;
        if (options_.hitchEverySeconds > 0 && elapsed >= nextHitch) {
            nextHitch += options_.hitchEverySeconds;
            // The delay falls after `started` was taken, so a hitch counts as part of its frame's
            // work and shows up in the log.
            SDL_Delay(static_cast<Uint32>(options_.hitchSeconds * 1000));
        }
        // Events go in before the tick, so this frame's poll sees the newest input.
        PumpEvents(closed);
        if (closed) break;
        FollowPacing();
        engine::FrameLoop::Tick();
        // The renderer draws inside Tick, so the console has to follow it to lie on top; it is
        // therefore in the screenshot too.
        console_->Draw();
        // Read back before the swap: the back buffer holds the frame just drawn.
        if (wantsShot && engine::Time::realtimeAsDouble() >= options_.screenshotSeconds) {
            return WriteScreenshot(drawableWidth_, drawableHeight_);
        }
        // The cap holds with VSync too (30 on a 60 Hz display); without either, the game's target rate.
        int rate = options_.frameRateCap;
        // A cap of 30 gives 30 in either mode. With no cap, VSync leaves the rate at 0, which
        // means waiting for the refresh; without VSync it is the target rate, or 60 when none is
        // set.
        if (rate <= 0 && !vsync_) rate = engine::Time::targetFrameRate() > 0 ? engine::Time::targetFrameRate() : 60;
        const bool waitForRefresh = vsync_ && rate <= 0;
        if (waitForRefresh) {
            if (frameWorkMs_.size() < frameWorkMs_.capacity()) {
                // Taken before the wait, so that only the work is counted; the other mode has not
                // waited yet and records after the swap.
                frameWorkMs_.push_back(static_cast<float>(Seconds(SDL_GetPerformanceCounter() - started) * 1000));
            }
            // At 60 Hz this wakes about 14.7 ms after the last swap and leaves the swap 2 ms. A
            // frame that took longer goes straight to the swap after one look at the events.
            WaitUntil(lastSwap + RefreshPeriod() - kSwapMargin, closed);
        }
        SDL_GL_SwapWindow(window_);
        const Uint64 presented = SDL_GetPerformanceCounter();
        if (!waitForRefresh && frameWorkMs_.size() < frameWorkMs_.capacity()) {
            frameWorkMs_.push_back(static_cast<float>(Seconds(presented - started) * 1000));
        }
        engine::QualityGovernor::OnFrame(Seconds(presented - started), Seconds(presented - opened));
        lastSwap = Seconds(presented);
        // Counted from the start of the frame, so work uses up the wait: at 30 a second, 12 ms of
        // work leaves about 21.3 ms.
        if (rate > 0) WaitUntil(Seconds(started) + 1.0 / rate, closed);
    }
    LogFrameWork();
    return false;
}

void DesktopWindow::LogFrameWork() const {
    // With the first frame dropped below, two are needed to leave one; this keeps the division,
    // the indexes and back() valid.
    if (frameWorkMs_.size() < 2) return;
    // The first frame loads the scene; it is not a frame of play.
    std::vector<float> sorted(frameWorkMs_.begin() + 1, frameWorkMs_.end());
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (const float ms : sorted) sum += ms;
    const engine::RenderStats& stats = engine::RenderStats::last();
    char line[256];
    // Percentiles are plain indexes into the sorted times: of 200 frames the median is entry 100
    // and the 95th percentile entry 190, counted from 0. With one frame both are entry 0.
    std::snprintf(line, sizeof line,
                  "desktop: frame work over %zu frames at %dx%d, quality %s: mean %.2f ms, median %.2f ms, "
                  "95th percentile %.2f ms, worst %.2f ms; last frame %d draw calls, %zu meshes, %zu particles",
                  sorted.size(), drawableWidth_, drawableHeight_,
                  std::string(engine::QualitySettings::CurrentName()).c_str(), sum / static_cast<double>(sorted.size()),
                  sorted[sorted.size() / 2], sorted[sorted.size() * 95 / 100], sorted.back(), stats.drawCalls,
                  stats.meshInstances, stats.particles);
    engine::LogInfo(line);
}

}  // namespace platform::sdl
