// Plays the game in a web page (the browser build): `--page`, with `--song N --autoplay` from the
// page's address. The mode sets the game up and hands the frame loop to the browser, so Run
// returns while the game plays on.
#include <emscripten.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/app_mode.h"
#include "app/mode_content.h"
#include "engine/audio_backend.h"
#include "engine/frame_loop.h"
#include "engine/music_clock.h"
#include "engine/quality_governor.h"
#include "engine/random.h"
#include "engine/scene_manager.h"
#include "game/headless/autoplay_bot.h"
#include "game/loading_scene.h"
#include "game/scene_registration.h"
#include "level/game_manager.h"
#include "platform/sdl/openal_audio_backend.h"
#include "platform/web/web_page.h"
#include "screens/canvas_controller.h"
#include "screens/player_progress_controller.h"
#include "screens/quality_choice.h"
#include "screens/scene_flow.h"
#include "screens/timing_settings.h"

namespace starhop {

namespace {

// What the page keeps alive after Run returns.
struct PageGame {
    // Set before the page is opened, so a page that exists implies content that exists.
    std::shared_ptr<const GameContent> content;
    std::unique_ptr<platform::web::WebPage> page;
    AutoplayBot bot;
};
// Null until Run makes it. It lives outside the mode because RunApp's list of modes, this one
// included, is destroyed when RunApp returns, while the page still uses the content and the bot.
PageGame* game = nullptr;

// Run does its setup in a fixed order: content, quality, page, sound, random seed, scenes, and
// last the start of the page's own loop.
class WebMode final : public AppMode {
public:
    void AddOptions(CLI::App& app) override {
        page_ = app.add_flag("--page", "Play in the web page (the browser build)");
        // Run is not given the parser, so it is kept here for looking up options that other code
        // adds.
        app_ = &app;
    }
    [[nodiscard]] bool IsRequested(const CLI::App& app) const override {
        // The lookup gives null for an option nobody added instead of throwing. `--page
        // --headless` is not a request for this mode: --headless wins.
        const CLI::Option* headless = app.get_option_no_throw("--headless");
        return page_->count() > 0 && (headless == nullptr || headless->count() == 0);
    }

    int Run(const CommonOptions& common, std::ostream& /*out*/, std::ostream& err) override {
        const CLI::App* app = app_;
        const CLI::Option* song = app->get_option_no_throw("--song");
        // The count tells an option that was given from one that was not, so song 0 is a real
        // choice and not the same as no song.
        const std::optional<int> songIndex =
            song != nullptr && song->count() > 0 ? std::optional<int>(song->as<int>()) : std::nullopt;
        const CLI::Option* autoplay = app->get_option_no_throw("--autoplay");
        const bool bot = autoplay != nullptr && autoplay->count() > 0;
        // Checked before anything is created, so this error leaves no state behind.
        if (bot && !songIndex) {
            err << "starhop: autoplay needs a song\n";
            return 2;
        }
        game = new PageGame();
        game->content = LoadContentForMode(err);
        if (game->content == nullptr) return 1;
        const auto& songs = game->content->catalogue->songs;
        // The negative test comes first because the cast would turn -1 into a huge number. With 40
        // songs, 0 to 39 pass and 40 is refused.
        if (songIndex && (*songIndex < 0 || static_cast<std::size_t>(*songIndex) >= songs.size())) {
            err << "starhop: song " << *songIndex << " is not in the catalogue (" << songs.size() << " songs)\n";
            return 2;
        }
        engine::FrameLoop::Reset();
        // ?quality=N fixes the level for this visit; otherwise the player's choice from the settings.
        const CLI::Option* quality = app->get_option_no_throw("--quality");
        // The stored choice is loaded only when the option is absent; a level given for this visit
        // is not saved here.
        engine::QualityGovernor::SetChoice(quality != nullptr && quality->count() > 0
                                               ? std::optional<int>(quality->as<int>())
                                               : QualityChoice::Load());
        std::string error;
        game->page = platform::web::WebPage::Open(&error);
        if (game->page == nullptr) {
            err << "starhop: " << error << '\n';
            return 1;
        }
        // Sound is optional: a failure is reported and the setup goes on. The music clock follows
        // the device only when one was opened.
        if (auto audio = platform::sdl::OpenAlAudioBackend::Open(&error); audio != nullptr) {
            engine::SetAudioBackend(std::move(audio));
            engine::MusicClock::SetDeviceLed(true);
        } else {
            err << "starhop: " << error << "; playing without sound\n";
        }
        // The bot is a member of the heap object, so its address stays valid after Run returns;
        // null means the player plays.
        game->page->Install(bot ? &game->bot : nullptr);
        TimingSettings::ApplyOffsets();
        // Before the scenes are registered and loaded, so whatever they draw from the global
        // generator follows the seed.
        if (common.seed) engine::Random::InitState(*common.seed);
        RegisterScenes(game->content);
        // With a song the level is loaded directly and Boot is not called, so the services are
        // ensured here, and the song is chosen before its scene loads. Otherwise Boot opens the
        // first scene and a failure ends the run.
        if (songIndex) {
            EnsureGameServices(*game->content);
            PlayerProgressController::SetMusicPlay(*songIndex);
            engine::SceneManager::LoadScene(kLevelScene);
        } else if (!engine::FrameLoop::Boot()) {
            err << "starhop: the loading scene does not open\n";
            return 1;
        }
        // Last, since the frames it starts need everything above in place.
        game->page->Run();
        return 0;
    }

private:
    CLI::Option* page_ = nullptr;
    const CLI::App* app_ = nullptr;
};

}  // namespace

[[nodiscard]] std::unique_ptr<AppMode> CreateWebMode();
std::unique_ptr<AppMode> CreateWebMode() { return std::make_unique<WebMode>(); }

}  // namespace starhop

// What the page's window.starhopStatus() reports of the game (the audio context's state it adds
// itself): {"scene", "song", "songTime", "score", "result", "frameWorkMs", "best": [..],
// "liked": [..]}, the last two the stored best score and like of every song.
extern "C" EMSCRIPTEN_KEEPALIVE const char* starhop_status() {
    using starhop::PlayerProgressController;
    // Static so that the returned pointer outlives the call. The next call overwrites the text, so
    // the page has to copy it first.
    static std::string text;
    const std::string scene = engine::SceneManager::GetActiveScene().name;
    int score = 0;
    bool result = false;
    // The level's objects are asked only while the level scene is active; elsewhere the score is 0
    // and the result false.
    if (scene == starhop::kLevelScene) {
        score = starhop::GameManager::Instance().score;
        result = starhop::CanvasController::Instance().resultRequested;
    }
    // The page may ask before Run has finished or after it failed, when the game object can exist
    // without a page; both are tested.
    const bool running = starhop::game != nullptr && starhop::game->page != nullptr;
    char line[256];
    // The object is left open here; the closing brace comes with the two lists below.
    std::snprintf(line, sizeof line,
                  R"({"scene":"%s","song":%d,"songTime":%.4f,"score":%d,"result":%s,"frameWorkMs":%.3f)", scene.c_str(),
                  PlayerProgressController::MusicPlay(), engine::MusicClock::SongTime(), score,
                  result ? "true" : "false", running ? starhop::game->page->MeanFrameWorkMs() : 0.0);
    text = line;
    std::string best = ",\"best\":[", liked = ",\"liked\":[";
    // Without a running game both lists come out empty, and the text is still complete JSON.
    const std::size_t songs = running ? starhop::game->content->catalogue->songs.size() : 0;
    for (std::size_t i = 0; i < songs; ++i) {
        // No comma before the first entry: three songs with bests 10, 0 and 25 give `10,0,25`.
        const char* comma = i == 0 ? "" : ",";
        best += comma + std::to_string(PlayerProgressController::getHigScoreMusic(static_cast<int>(i)));
        liked += comma + std::string(PlayerProgressController::getLikeMusic(static_cast<int>(i)) ? "true" : "false");
    }
    text += best + "]" + liked + "]}";
    return text.c_str();
}
