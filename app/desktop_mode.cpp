// Plays the game in a window when a display is there and no headless run is asked for.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <ostream>

#include "app/app_mode.h"
#include "app/mode_content.h"
#include "app/online_play.h"
#include "screens/quality_choice.h"
#include "screens/timing_settings.h"

#ifdef STARHOP_DESKTOP_BACKEND
#include <cstdio>
#include <cstdlib>

#include "app/timing_log.h"
#include "engine/audio_backend.h"
#include "engine/dropped_files.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/music_clock.h"
#include "engine/quality_governor.h"
#include "engine/quality_settings.h"
#include "engine/random.h"
#include "engine/scene_manager.h"
#include "game/headless/autoplay_bot.h"
#include "game/loading_scene.h"
#include "game/scene_registration.h"
#include "game/song_import_job.h"
#include "game/startup_objects.h"
#include "platform/headless/input_script.h"
#include "platform/sdl/desktop_window.h"
#include "platform/sdl/openal_audio_backend.h"
#include "screens/player_progress_controller.h"
#endif

namespace starhop {

namespace {

// Runs the game in an SDL window until that window closes. Prepare has to come before Run: it
// copies --song, --autoplay and --replay, which LevelMode registers, into the members Run reads,
// and keeps the reason for a missing display in noDisplay_. Without STARHOP_DESKTOP_BACKEND the
// options still parse, but Run can only report that the build has no window.
class DesktopMode final : public AppMode {
public:
    void AddOptions(CLI::App& app) override {
        // The pointers are kept so that UsageProblem can refuse these options together with
        // --headless; an option added to this list gets that check with no further work.
        windowOnly_ = {
            app.add_option("--screenshot", screenshot_, "Write the window as PNG to FILE at --at seconds, then quit"),
            app.add_option("--at", at_, "Seconds after the start at which --screenshot is taken")
                ->check(CLI::NonNegativeNumber)
                ->capture_default_str(),
            app.add_option("--frame-cap", frameCap_,
                           "Frames a second at most in the window: 30, 60, 120 or 0 (unlimited)")
                ->check(CLI::IsMember({30, 60, 120, 0})),
            app.add_flag("--no-vsync", noVsync_, "Do not wait for the display's refresh"),
            app.add_option("--audio-offset-ms", audioOffsetMs_,
                           "Audio offset for this run in place of the stored one (ms)")
                ->check(CLI::Range(-TimingSettings::kMaxAudioOffsetMs, TimingSettings::kMaxAudioOffsetMs)),
            app.add_option(
                   "--visual-offset-ms", visualOffsetMs_,
                   "Visual offset for this run in place of the stored one (ms; the picture is drawn this much ahead)")
                ->check(CLI::Range(-TimingSettings::kMaxVisualOffsetMs, TimingSettings::kMaxVisualOffsetMs)),
            app.add_option("--quit-after", quitAfter_, "Close the window after this many seconds")
                ->check(CLI::NonNegativeNumber),
            app.add_option("--quality", quality_, "Graphics quality level for this run, 0 (fastest) to 5 (fantastic)")
                ->check(CLI::Range(0, 5)),
            app.add_option("--window", windowSize_,
                           "Window size in pixels, WIDTHxHEIGHT (the last size used, else 540x960)"),
            app.add_flag("--fullscreen", fullscreen_, "Open full screen (F11 or Alt+Enter switch at any time)"),
            app.add_option("--import", imports_,
                           "Audio files to import into the song list, as if dropped on the window"),
            // What a desktop hands over when the player opens audio files with the game.
            app.add_option("files", files_, "Audio files to import into the song list (as --import)"),
        };
    }

    // Names the first window option given along with --headless, in the order of registration, or
    // returns an empty string when nothing clashes. With --headless --fullscreen the answer is
    // that --fullscreen is for the window.
    [[nodiscard]] std::string UsageProblem(const CLI::App& app) const override {
        if (!Given(app, "--headless")) return {};
        for (const CLI::Option* option : windowOnly_) {
            if (option->count() > 0) {
                // A positional argument has a bare name without dashes, which would read oddly in
                // the general message, so it gets a sentence of its own.
                if (option->get_name() == "files") {
                    return "importing audio files needs the window and does not go with --headless "
                           "(starhop-content import FILE imports without one)";
                }
                return option->get_name() + " is for the window and does not go with --headless";
            }
        }
        return {};
    }

    // With a backend the window is the default, so the tests below look for reasons to stay out of
    // it.
    [[nodiscard]] bool IsRequested(const CLI::App& app) const override {
#ifdef STARHOP_DESKTOP_BACKEND
        if (Given(app, "--headless") || Given(app, "--record")) return false;
        // A replay plays headless, unless a picture of the window is asked for.
        if (Given(app, "--replay") && screenshot_.empty()) return false;
        // A parsed subcommand, such as beatmap, does its own job without a window.
        for (const CLI::App* sub : app.get_subcommands()) {
            if (sub->parsed()) return false;
        }
        return true;
#else
        // Without a window a picture of it cannot be taken: Run says so.
        return !screenshot_.empty() && !Given(app, "--headless");
#endif
    }

    // Returns false, after a message, when there is no display and nothing given depends on one.
    // If a picture or an import was asked for it returns true even so, and Run then ends with the
    // stored reason and exit code 1.
    bool Prepare(const CLI::App& app, std::ostream& err) override {
#ifdef STARHOP_DESKTOP_BACKEND
        // LevelMode owns these options, so they are looked up by name once parsing is done. The
        // no-throw lookup gives null for a name that is not registered, which counts as not given.
        const CLI::Option* song = app.get_option_no_throw("--song");
        song_ = song != nullptr && song->count() > 0 ? std::optional<int>(song->as<int>()) : std::nullopt;
        autoplay_ = Given(app, "--autoplay");
        if (const CLI::Option* replay = app.get_option_no_throw("--replay"); replay != nullptr && replay->count() > 0) {
            replay_ = replay->as<std::string>();
        }
        std::string error;
        if (!platform::sdl::DisplayAvailable(&error)) {
            // A picture of the window cannot be taken without one, nor a file imported on the
            // song list; saying so beats a silent headless run that does neither.
            if (!screenshot_.empty() || !imports_.empty() || !files_.empty()) {
                // The stored text doubles as the signal that Run tests before anything else.
                noDisplay_ = error;
                return true;
            }
            err << "starhop: no display available (" << error << "); running headless.\n";
            return false;
        }
        return true;
#else
        (void)app;
        (void)err;
        return !screenshot_.empty();
#endif
    }

    // Exit codes: 0 after a normal close, 1 when something cannot be loaded, opened or written, 2
    // for an unusable song, window size or death time and for a build without the backend.
    int Run(const CommonOptions& common, std::ostream& out, std::ostream& err) override {
#ifdef STARHOP_DESKTOP_BACKEND
        (void)out;
        if (!noDisplay_.empty()) {
            err << "starhop: " << (screenshot_.empty() ? "importing audio files" : "--screenshot")
                << " needs a display (" << noDisplay_ << ")\n";
            return 1;
        }
        const std::shared_ptr<const GameContent> content = LoadContentForMode(err);
        if (content == nullptr) return 1;
        std::string error;
        const auto& songs = content->catalogue->songs;
        // Checked before the window opens, so a wrong index fails without a flash of it. With 12
        // songs, 0 to 11 pass, while -1 and 12 end with code 2.
        if (song_ && (*song_ < 0 || static_cast<std::size_t>(*song_) >= songs.size())) {
            err << "starhop: song " << *song_ << " is not in the catalogue (" << songs.size() << " songs)\n";
            return 2;
        }
        platform::sdl::WindowOptions options;
        if (!windowSize_.empty()) {
            int w = 0, h = 0;
            char rest = 0;
            // The trailing %c catches leftovers: "800x600" converts two fields and passes,
            // "800x600px" converts three and "800" only one, so both are refused.
            if (std::sscanf(windowSize_.c_str(), "%dx%d%c", &w, &h, &rest) != 2 || w < 64 || h < 64 || w > 8192 ||
                h > 8192) {
                err << "starhop: --window \"" << windowSize_ << "\" is not WIDTHxHEIGHT in pixels (64 to 8192 each)\n";
                return 2;
            }
            options.width = w;
            options.height = h;
        }
        // A picture is taken of a window of known size, and leaves nothing behind for next time.
        options.remember = screenshot_.empty();
        // An explicit --window or a screenshot leaves the remembered place unread; otherwise the
        // size, position and full-screen state of the last window come back together.
        if (windowSize_.empty() && options.remember) {
            if (const auto place = platform::sdl::RecallWindow()) {
                options.width = place->width;
                options.height = place->height;
                options.fullscreen = place->fullscreen;
                options.place = place;
            }
        }
        // The flag can add full screen but cannot switch off a remembered one.
        options.fullscreen = options.fullscreen || fullscreen_;
        options.screenshotPath = screenshot_;
        options.screenshotSeconds = at_;
        engine::FrameLoop::Reset();
        // --quality fixes the level for this run; otherwise the player's choice from the settings.
        engine::QualityGovernor::SetChoice(quality_ ? quality_ : QualityChoice::Load());
        const TimingSettings timing = TimingSettings::Load();
        // The flag can only turn vsync off. For the cap, value_or keeps an explicit 0, which means
        // unlimited, instead of falling back to the stored setting.
        options.vsync = timing.vsync && !noVsync_;
        options.frameRateCap = frameCap_.value_or(timing.frameRateCap);
        options.quitAfterSeconds = quitAfter_;
        // Timing checks: "EVERY:MS", a hitch of MS milliseconds every EVERY seconds.
        if (const char* hitch = std::getenv("STARHOP_HITCH"); hitch != nullptr) {
            double every = 0, ms = 0;
            // "5:40" gives a hitch of 0.04 seconds every 5 seconds. A malformed or non-positive
            // value costs only the hitches; the game still starts.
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
        // Sound is optional, unlike the window: when the device does not open, the game goes on,
        // and the music clock is not told to follow a device.
        if (auto audio = platform::sdl::OpenAlAudioBackend::Open(&error); audio != nullptr) {
            engine::SetAudioBackend(std::move(audio));
            engine::MusicClock::SetDeviceLed(true);
        } else {
            err << "starhop: " << error << "; playing without sound\n";
        }
        AutoplayBot bot;
        std::unique_ptr<engine::ScriptedInput> script;
        if (!replay_.empty()) {
            script = platform::headless::LoadInputScript(replay_, &error);
            if (script == nullptr) {
                err << "starhop: " << error << '\n';
                return 1;
            }
        }
        // A replay script wins over the bot when both are given; with neither, Install receives
        // null. The window gets a bare pointer, so bot and script stay owned by this function
        // while the window runs.
        engine::InputSource* pointer = autoplay_ ? &bot : nullptr;
        if (script != nullptr) pointer = script.get();
        window->Install(pointer);
        // Comes after Install because LevelRunCapture wraps the input source it finds at that
        // moment. The returned object must live through window->Run, since its destructor takes
        // the hooks and the recorder out again.
        const std::unique_ptr<LevelRunCapture> online = GoOnline(common.server, content, err);
        // Stored offsets go first, so that the flags below replace them for this run; the other
        // way round the stored values would win. An offset of 25 ms becomes 0.025 seconds.
        TimingSettings::ApplyOffsets();
        if (audioOffsetMs_) engine::MusicClock::SetOffsetSeconds(*audioOffsetMs_ / 1000.0);
        if (visualOffsetMs_) engine::MusicClock::SetVisualOffsetSeconds(*visualOffsetMs_ / 1000.0);
        TimingLog timingLog;
        // Without the variable, Start is not called at all; with it, a log that cannot be started
        // ends the run.
        if (const char* logPath = std::getenv("STARHOP_TIMING_LOG");
            logPath != nullptr && !timingLog.Start(logPath, &error)) {
            err << "starhop: timing log: " << error << '\n';
            return 1;
        }
        // Timing checks of the continue: the runner dies at this run time and takes the continue.
        if (const char* death = std::getenv("STARHOP_TIMING_DEATH"); death != nullptr) {
            char* end = nullptr;
            const double at = std::strtod(death, &end);
            // Refuses text with no number, text with something after the number, and negative
            // values. "12.5" passes and "12s" does not; writing the test as !(at >= 0) also turns
            // away NaN, which at < 0 would let through.
            if (end == death || *end != '\0' || !(at >= 0)) {
                err << "starhop: STARHOP_TIMING_DEATH \"" << death << "\" is not a run time in seconds\n";
                return 2;
            }
            timingLog.DieAt(at);
        }
        // While online, LevelRunCapture::Begin seeds the generator again for each level it
        // captures.
        if (common.seed) engine::Random::InitState(*common.seed);
        RegisterScenes(content);
        // Both options feed the same queue as files dropped on the window, those of --import
        // first.
        for (const std::string& file : imports_) engine::AddDroppedFile(file);
        for (const std::string& file : files_) engine::AddDroppedFile(file);
        if (song_) {
            // Straight into the level, with the same services the loading scene would start.
            EnsureGameServices(*content);
            // Has to be set before the scene loads: LevelRunCapture::Begin, for one, reads the
            // chosen song as the level is built.
            PlayerProgressController::SetMusicPlay(*song_);
            engine::SceneManager::LoadScene(kLevelScene);
        } else if (!engine::FrameLoop::Boot()) {
            err << "starhop: the loading scene does not open\n";
            return 1;
        }
        // Blocks until the window is done and tells whether the screenshot was written.
        const bool shot = window->Run();
        // An import still running would hold the exit for as long as the song takes to chart.
        SongImportJob::Cancel();
        // The frame loop shuts down while the window still exists; only then does the window go,
        // and a headless backend takes the place of the sound device.
        engine::FrameLoop::Shutdown();
        engine::FrameLoop::Reset();
        window.reset();
        engine::SetAudioBackend(std::make_unique<engine::HeadlessAudioBackend>());
        // A false result counts as a failure only when a picture was asked for.
        if (!screenshot_.empty() && !shot) {
            err << "starhop: the screenshot " << screenshot_ << " was not written\n";
            return 1;
        }
        return 0;
#else
        (void)common;
        (void)autoplay_;
        (void)out;
        err << "starhop: no desktop backend in this build\n";
        return 2;
#endif
    }

private:
    // An option that is not registered counts as not given, so this can ask about options of other
    // modes.
    [[nodiscard]] static bool Given(const CLI::App& app, const char* name) {
        const CLI::Option* option = app.get_option_no_throw(name);
        return option != nullptr && option->count() > 0;
    }
    // Empty means starting at the loading scene; a value, 0 included, goes straight into that
    // level.
    std::optional<int> song_;
    std::vector<CLI::Option*> windowOnly_;
    std::vector<std::string> imports_;
    std::vector<std::string> files_;
    bool fullscreen_ = false;
    bool autoplay_ = false;
    std::string replay_;
    std::string noDisplay_;
    std::string screenshot_;
    std::string windowSize_;
    std::optional<int> quality_;
    double at_ = 3.0;
    std::optional<int> frameCap_;
    bool noVsync_ = false;
    std::optional<int> audioOffsetMs_;
    std::optional<int> visualOffsetMs_;
    double quitAfter_ = 0;
};

}  // namespace

// modes.cpp repeats this declaration instead of including a header, so both have to change
// together.
[[nodiscard]] std::unique_ptr<AppMode> CreateDesktopMode();
std::unique_ptr<AppMode> CreateDesktopMode() { return std::make_unique<DesktopMode>(); }

}  // namespace starhop
