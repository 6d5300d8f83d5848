// Plays the game in a window when a display is there and no headless run is asked for.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <ostream>

#include "app/app_mode.h"

#ifdef STARHOP_DESKTOP_BACKEND
#include <cstdio>
#include <cstdlib>

#include "app/timing_log.h"
#include "engine/input.h"
#include "engine/music_clock.h"
#include "game/autoplay_bot.h"
#include "screens/timing_settings.h"

#include "engine/audio_backend.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene_manager.h"
#include "game/level_scene.h"
#include "platform/sdl/desktop_window.h"
#include "platform/sdl/openal_audio_backend.h"
#include "screens/player_progress_controller.h"
#endif

namespace starhop {

namespace {

class DesktopMode final : public AppMode {
public:
    void AddOptions(CLI::App& app) override {
        app.add_flag("--bot", bot_, "In the window, let the bot play the --song");
        app.add_option("--frame-cap", frameCap_, "Frames a second at most in the window: 30, 60, 120 or 0 (unlimited)")
            ->check(CLI::IsMember({30, 60, 120, 0}));
        app.add_flag("--no-vsync", noVsync_, "Do not wait for the display's refresh");
        app.add_option("--audio-offset-ms", audioOffsetMs_, "Audio offset for this run in place of the stored one (ms)")
            ->check(CLI::Range(-TimingSettings::kMaxAudioOffsetMs, TimingSettings::kMaxAudioOffsetMs));
        app.add_option("--quit-after", quitAfter_, "Close the window after this many seconds")->check(CLI::NonNegativeNumber);
    }

    [[nodiscard]] bool IsRequested(const CLI::App& app) const override {
#ifdef STARHOP_DESKTOP_BACKEND
        if (Given(app, "--headless") || Given(app, "--autoplay") || Given(app, "--replay") || Given(app, "--record")) {
            return false;
        }
        for (const CLI::App* sub : app.get_subcommands()) {
            if (sub->parsed()) return false;
        }
        const CLI::Option* song = app.get_option_no_throw("--song");
        song_ = song != nullptr && song->count() > 0 ? std::optional<int>(song->as<int>()) : std::nullopt;
        std::string error;
        if (!platform::sdl::DisplayAvailable(&error)) {
            std::cerr << "starhop: no display available (" << error << "); running headless.\n";
            return false;
        }
        return true;
#else
        (void)app;
        return false;
#endif
    }

    int Run(const CommonOptions& common, std::ostream& out, std::ostream& err) override {
#ifdef STARHOP_DESKTOP_BACKEND
        (void)out;
        std::string error;
        std::optional<GameContent> loaded = LoadGameContent(&error);
        if (!loaded) {
            err << "starhop: " << error << '\n';
            return 1;
        }
        const auto content = std::make_shared<const GameContent>(std::move(*loaded));
        const auto& songs = content->catalogue->songs;
        if (song_ && (*song_ < 0 || static_cast<std::size_t>(*song_) >= songs.size())) {
            err << "starhop: song " << *song_ << " is not in the catalogue (" << songs.size() << " songs)\n";
            return 2;
        }
        platform::sdl::WindowOptions options;
        if (const char* shot = std::getenv("STARHOP_SCREENSHOT"); shot != nullptr) options.screenshotPath = shot;
        engine::FrameLoop::Reset();
        const TimingSettings timing = TimingSettings::Load();
        options.vsync = timing.vsync && !noVsync_;
        options.frameRateCap = frameCap_.value_or(timing.frameRateCap);
        options.quitAfterSeconds = quitAfter_;
        // Timing checks: "EVERY:MS", a hitch of MS milliseconds every EVERY seconds.
        if (const char* hitch = std::getenv("STARHOP_HITCH"); hitch != nullptr) {
            double every = 0, ms = 0;
            if (std::sscanf(hitch, "%lf:%lf", &every, &ms) == 2 && every > 0 && ms > 0) {
                options.hitchEverySeconds = every;
                options.hitchSeconds = ms / 1000.0;
            } else {
                err << "starhop: STARHOP_HITCH \"" << hitch << "\" is not EVERY_SECONDS:MILLISECONDS; no hitches\n";
            }
        }
        auto window = platform::sdl::DesktopWindow::Open(options, &error);
        if (window == nullptr) {
            err << "starhop: " << error << '\n';
            return 1;
        }
        if (auto audio = platform::sdl::OpenAlAudioBackend::Open(&error); audio != nullptr) {
            engine::SetAudioBackend(std::move(audio));
            engine::MusicClock::SetDeviceLed(true);
        } else {
            err << "starhop: " << error << "; playing without sound\n";
        }
        window->Install();
        TimingSettings::ApplyAudioOffset();
        if (audioOffsetMs_) engine::MusicClock::SetOffsetSeconds(*audioOffsetMs_ / 1000.0);
        AutoplayBot bot;
        if (bot_) engine::Input::SetSource(&bot);
        TimingLog timingLog;
        if (const char* logPath = std::getenv("STARHOP_TIMING_LOG"); logPath != nullptr && !timingLog.Start(logPath, &error)) {
            err << "starhop: timing log: " << error << '\n';
            return 1;
        }
        if (common.seed) engine::Random::InitState(*common.seed);
        RegisterScenes(content);
        if (bot_ && !song_) {
            err << "starhop: --bot needs --song\n";
            return 2;
        }
        if (song_) {
            EnsureSoundManager(content->catalogue);
            PlayerProgressController::SetMusicPlay(*song_);
            engine::SceneManager::LoadScene(kLevelScene);
        } else if (!engine::FrameLoop::Boot()) {
            err << "starhop: the loading scene does not open\n";
            return 1;
        }
        window->Run();
        engine::FrameLoop::Shutdown();
        engine::FrameLoop::Reset();
        window.reset();
        engine::SetAudioBackend(std::make_unique<engine::HeadlessAudioBackend>());
        return 0;
#else
        (void)common;
        (void)out;
        err << "starhop: no desktop backend in this build\n";
        return 2;
#endif
    }

private:
    [[nodiscard]] static bool Given(const CLI::App& app, const char* name) {
        const CLI::Option* option = app.get_option_no_throw(name);
        return option != nullptr && option->count() > 0;
    }
    mutable std::optional<int> song_;
    bool bot_ = false;
    std::optional<int> frameCap_;
    bool noVsync_ = false;
    std::optional<int> audioOffsetMs_;
    double quitAfter_ = 0;
};

}  // namespace

[[nodiscard]] std::unique_ptr<AppMode> CreateDesktopMode();
std::unique_ptr<AppMode> CreateDesktopMode() { return std::make_unique<DesktopMode>(); }

}  // namespace starhop
