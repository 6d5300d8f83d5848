// The drawn world against stored pictures: a level of each theme, run by the autoplay bot on the
// fixed clock for a set number of frames and drawn by the desktop world renderer with Mesa's
// software GL in a private X server. A broken shader, a missing model or a lost colour changes
// many pixels; small differences of rasterisation between Mesa versions stay under the
// tolerance. Skipped where Xvfb is not installed.
//
// After a deliberate change of the look: STARHOP_UPDATE_PICTURES=1 writes new pictures into
// tests/app/data/ (look at them before committing).
#ifdef STARHOP_WORLD_PICTURES
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/particle_system.h"
#include "engine/quality_settings.h"
#include "engine/random.h"
#include "engine/scene_manager.h"
#include "game/game_content.h"
#include "game/headless/autoplay_bot.h"
#include "game/loading_scene.h"
#include "game/scene_registration.h"
#include "platform/sdl/world_renderer.h"
#include "progress/looks.h"
#include "progress/wallet.h"
#include "screens/player_progress_controller.h"
#include "tests/support/engine_test.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 270, kHeight = 480;

// Splits PATH at its colons and looks for the program in each entry. With "/usr/bin:/bin" (13
// characters) the first entry ends at 8, the second starts at 9 and ends at 13, and start = 14
// ends the loop. Because the loop also runs at start == size, an empty PATH or a trailing colon
// gives one empty entry, which means the current directory.
bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string rest = path != nullptr ? path : "";
    for (std::size_t start = 0; start <= rest.size();) {
        // With no colon left, find returns npos; the minimum turns that into the end of the
        // string, so the last entry is searched too.
        const std::size_t end = std::min(rest.find(':', start), rest.size());
        if (fs::exists(fs::path(rest.substr(start, end - start)) / program)) return true;
        start = end + 1;
    }
    return false;
}

// A private X server for the test's life.
class PrivateDisplay {
public:
    // Returns true with DISPLAY set, or false with the reason in *why, which becomes the skip
    // message of the tests.
    bool Start(std::string* why) {
        if (!OnPath("Xvfb")) {
            *why = "Xvfb is not installed";
            return false;
        }
        // The process id spreads simultaneous runs over displays 90 to 149: id 12345 starts at 90
        // + 45 = 135. Taken numbers are passed over, up to 199.
        for (int display = 90 + static_cast<int>(getpid() % 60); display < 200; ++display) {
            const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(display);
            if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(display) + "-lock")) continue;
            const std::string name = ":" + std::to_string(display);
            pid_ = fork();
            if (pid_ == 0) {
                execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "640x1000x24", "-nolisten", "tcp",
                       static_cast<char*>(nullptr));
                // Reached only if exec failed. _exit leaves the child without running the exit
                // handlers or flushing the stdio buffers it copied from the test process.
                _exit(127);
            }
            // The socket file is the sign that the server accepts connections. The wait is at most
            // 100 × 50 ms = 5 s.
            for (int wait = 0; wait < 100 && !fs::exists(socket); ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            // A server that did not come up ends the search instead of moving to the next number.
            // pid_ stays set, so the destructor still stops and reaps the child.
            if (!fs::exists(socket)) break;
            setenv("DISPLAY", name.c_str(), 1);
            return true;
        }
        *why = "Xvfb did not start";
        return false;
    }
    // The check on pid_ matters: kill(-1, ...) would signal every process the user may signal.
    // waitpid then collects the child so that no zombie stays behind.
    ~PrivateDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
};

// Three bytes per pixel with no padding between rows, bottom row first, as OpenGL reads them back.
// A default Picture is empty and stands for content that did not load.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// One X server, window and GL context serve the whole suite, since they are slow to create. Each
// Draw sets up its own game state and renderer on top of them.
class WorldPictureTest : public engine::testing::EngineTest {
protected:
    // A failure here does not fail the suite: it leaves context_ null and a text in skipReason_,
    // and SetUp turns that into a skip of each test.
    static void SetUpTestSuite() {
        display_ = new PrivateDisplay();
        if (!display_->Start(&skipReason_)) return;
        // Both variables have to be set before SDL starts its video driver and the GL library is
        // loaded, because they are read at that time.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            skipReason_ = std::string("no video: ") + SDL_GetError();
            return;
        }
        // SDL applies these attributes when it creates the window and the context, so they must
        // come before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow("world", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
        context_ = window_ != nullptr ? SDL_GL_CreateContext(window_) : nullptr;
        if (context_ == nullptr) skipReason_ = std::string("no GL 3.3 context: ") + SDL_GetError();
    }
    // Runs in the reverse order of creation. The X server goes last because SDL is still connected
    // to it until SDL_Quit.
    static void TearDownTestSuite() {
        if (context_ != nullptr) SDL_GL_DeleteContext(context_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_Quit();
        delete display_;
        context_ = nullptr;
        window_ = nullptr;
    }

    void SetUp() override {
        EngineTest::SetUp();
        if (context_ == nullptr) GTEST_SKIP() << skipReason_;
    }

    // Plays the first song in `theme` for `frames` frames and returns the last one drawn.
    // `theme` is the level's spawn variant and, worn by the player, its world.
    static Picture Draw(const std::string& theme, int frames, const std::string& world = {}) {
        std::string error;
        std::optional<starhop::GameContent> loaded = starhop::LoadGameContent(&error);
        EXPECT_TRUE(loaded) << error;
        if (!loaded) return {};
        // Only the copy loaded here is changed, before it is frozen as const and shared with the
        // scenes.
        loaded->tuning.theme = theme;
        // The first song opens without hazards for a new player; the picture shows them.
        auto catalogue = std::make_shared<starhop::DataSong>(*loaded->catalogue);
        catalogue->songs.at(0).safeOpeningStars = 0;
        loaded->catalogue = catalogue;
        const auto content = std::make_shared<const starhop::GameContent>(std::move(*loaded));
        engine::QualitySettings::SetQualityLevel(2);  // shadows and every model, no multisampling
        // The random state and the particle seeds are global. Resetting them for each call gives a
        // second Draw in the same process the same course as a first one.
        engine::Random::InitState(1);
        engine::ParticleSystem::ResetSeeds();
        engine::Screen::SetSize(kWidth, kHeight);
        starhop::RegisterScenes(content);
        starhop::EnsureGameServices(*content);
        starhop::PlayerProgressController::SetMusicPlay(0);
        // An empty `world` falls back to `theme`: Draw("Theme2", 240) wears Theme2, while
        // Draw("Theme1", 30, "Dune") keeps the Theme1 level and wears Dune.
        EXPECT_TRUE(starhop::Looks::Wear(*content->economy, starhop::LookKind::World, world.empty() ? theme : world));
        starhop::AutoplayBot bot;
        engine::Input::SetSource(&bot);
        engine::SceneManager::LoadScene(starhop::kLevelScene);
        Picture picture{kWidth, kHeight, std::vector<unsigned char>(static_cast<std::size_t>(kWidth * kHeight * 3))};
        {
            // The inner block ends the renderer's life while the GL context still exists, and only
            // after the pixels have been read.
            platform::sdl::WorldRenderer renderer;
            EXPECT_TRUE(renderer.Init(&error)) << error;
            for (int frame = 0; frame < frames; ++frame) {
                engine::FrameLoop::Tick();
                renderer.Draw(kWidth, kHeight);
            }
            glFinish();
            // The default alignment of 4 would pad each row of 270 × 3 = 810 bytes to 812, which
            // skews the picture and writes past the end of the buffer.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, picture.rgb.data());
        }
        // The bot is a local variable, so the global input source must let go of it before this
        // function returns.
        engine::Input::SetSource(nullptr);
        engine::ParticleSystem::SetSimulated(false);
        engine::QualitySettings::SetQualityLevel(5);
        return picture;
    }

    static fs::path Stored(const std::string& name) { return fs::path(STARHOP_SOURCE_DIR) / "tests/app/data" / name; }

    // Checks `picture` against the stored one: the mean difference and the share of clearly
    // different pixels stay small.
    static void ExpectLooksLike(const Picture& picture, const std::string& name) {
        const fs::path path = Stored(name);
        // In update mode the picture is written and nothing is compared, so the test then says
        // nothing about the look.
        if (std::getenv("STARHOP_UPDATE_PICTURES") != nullptr) {
            // The rows run bottom up and PNG stores them top down. The flip here and the one on
            // loading cancel out, and the file looks upright in a viewer.
            stbi_flip_vertically_on_write(1);
            ASSERT_NE(
                stbi_write_png(path.c_str(), picture.width, picture.height, 3, picture.rgb.data(), picture.width * 3),
                0);
            return;
        }
        int w = 0, h = 0, channels = 0;
        stbi_set_flip_vertically_on_load(1);
        unsigned char* stored = stbi_load(path.c_str(), &w, &h, &channels, 3);
        ASSERT_NE(stored, nullptr) << path << " is missing; STARHOP_UPDATE_PICTURES=1 writes it";
        // Frees the pixels also when one of the size assertions below returns early.
        const std::unique_ptr<unsigned char, void (*)(void*)> owned(stored, stbi_image_free);
        ASSERT_EQ(w, picture.width);
        ASSERT_EQ(h, picture.height);
        double total = 0;
        std::size_t different = 0;
        const std::size_t pixels = static_cast<std::size_t>(w * h);
        for (std::size_t p = 0; p < pixels; ++p) {
            // A pixel's difference is that of its worst channel: (10, 20, 30) against (12, 20, 90)
            // gives 60, which adds 60 to the total and counts as clearly different.
            int most = 0;
            for (std::size_t c = 0; c < 3; ++c)
                most = std::max(most, std::abs(int{stored[p * 3 + c]} - int{picture.rgb[p * 3 + c]}));
            total += most;
            if (most > 48) ++different;
        }
        const double mean = total / static_cast<double>(pixels);
        const double share = static_cast<double>(different) / static_cast<double>(pixels);
        // Of the 270 × 480 = 129600 pixels, 0.4% is 518.4, so the 519th clearly different pixel
        // fails the test. The mean catches a slight shift of the whole picture that no single
        // pixel would show.
        if (mean > 1.5 || share > 0.004) {
            const fs::path seen = fs::temp_directory_path() / ("seen_" + name);
            stbi_flip_vertically_on_write(1);
            (void)stbi_write_png(seen.c_str(), picture.width, picture.height, 3, picture.rgb.data(), picture.width * 3);
            ADD_FAILURE() << name << ": mean difference " << mean << " (at most 1.5), " << share * 100
                          << "% of the pixels clearly different (at most 0.4%); the picture drawn is " << seen;
        }
    }

    static inline PrivateDisplay* display_ = nullptr;
    static inline SDL_Window* window_ = nullptr;
    static inline SDL_GLContext context_ = nullptr;
    static inline std::string skipReason_;
};

TEST_F(WorldPictureTest, CityThemeFourSecondsIn) { ExpectLooksLike(Draw("Theme1", 240), "world_theme1.png"); }

TEST_F(WorldPictureTest, NeonThemeFourSecondsIn) { ExpectLooksLike(Draw("Theme2", 240), "world_theme2.png"); }

TEST_F(WorldPictureTest, TheThemesLookDifferent) {
    const Picture one = Draw("Theme1", 30);
    const Picture two = Draw("Theme2", 30);
    // Both loops below index by the first picture's size, so a picture left empty by a failed load
    // has to stop the test here.
    ASSERT_EQ(one.rgb.size(), two.rgb.size());
    std::size_t different = 0;
    for (std::size_t k = 0; k < one.rgb.size(); k += 3) {
        // Here the three channels are summed: 20 in each makes 60 and does not count, 21 in each
        // makes 63 and does.
        if (std::abs(int{one.rgb[k]} - int{two.rgb[k]}) + std::abs(int{one.rgb[k + 1]} - int{two.rgb[k + 1]}) +
                std::abs(int{one.rgb[k + 2]} - int{two.rgb[k + 2]}) >
            60) {
            ++different;
        }
    }
    // rgb.size() / 3 is the number of pixels, so more than 64800 of the 129600 must differ.
    EXPECT_GT(different, one.rgb.size() / 3 / 2) << "most of the picture must change with the theme";
}

// The level's theme stays Theme1 in all four pictures, so any difference between them comes from
// the world that is worn.
TEST_F(WorldPictureTest, EveryWorldLooksItsOwn) {
    const std::vector<std::string> worlds = {"Theme1", "Theme2", "Dune", "Frost"};
    std::string error;
    const std::optional<starhop::GameContent> content = starhop::LoadGameContent(&error);
    ASSERT_TRUE(content) << error;
    std::vector<Picture> pictures;
    for (const std::string& world : worlds) {
        // The purchase must answer Done, so the wallet is filled before each one.
        ASSERT_TRUE(starhop::Wallet::Earn(1000));
        ASSERT_EQ(starhop::Looks::Buy(*content->economy, starhop::LookKind::World, world),
                  starhop::PurchaseResult::Done);
        pictures.push_back(Draw("Theme1", 30, world));
    }
    // Compares each pair once, six pairs for four worlds.
    for (std::size_t a = 0; a < pictures.size(); ++a) {
        for (std::size_t b = a + 1; b < pictures.size(); ++b) {
            std::size_t different = 0;
            for (std::size_t k = 0; k < pictures[a].rgb.size(); k += 3) {
                int distance = 0;
                for (std::size_t c = 0; c < 3; ++c)
                    distance += std::abs(int{pictures[a].rgb[k + c]} - int{pictures[b].rgb[k + c]});
                different += distance > 60 ? 1 : 0;
            }
            // The bar is a quarter of the pixels, 32400, lower than in the test of the themes,
            // where the level's own theme changes too.
            EXPECT_GT(different, pictures[a].rgb.size() / 3 / 4) << worlds[a] << " and " << worlds[b] << " look alike";
        }
    }
}

}  // namespace
#endif
