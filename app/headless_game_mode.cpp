// `starhop --headless` (and any run without a window or another mode): the game itself from
// its first scene, on the fixed clock, for --frames frames; one line says where it got to.
#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/app_mode.h"
#include "app/mode_content.h"
#include "engine/application.h"
#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "engine/scene_manager.h"
#include "game/scene_registration.h"
#include "platform/headless/headless_platform.h"

namespace starhop {

namespace {

// The fallback mode: it registers no options and answers false to IsRequested, so RunApp reaches
// it through IsDefault once no other mode has taken the run.
class HeadlessGameMode final : public AppMode {
public:
    void AddOptions(CLI::App& /*app*/) override {}
    [[nodiscard]] bool IsRequested(const CLI::App& /*app*/) const override { return false; }
    [[nodiscard]] bool IsDefault() const override { return true; }

    int Run(const CommonOptions& common, std::ostream& out, std::ostream& err) override {
        // Content comes first, so a failed load returns 1 before the engine or the platform has
        // been touched.
        const std::shared_ptr<const GameContent> content = LoadContentForMode(err);
        if (content == nullptr) return 1;
        std::string error;
        // A run without --seed uses 0 here, while the level mode falls back to 1.
        const std::uint64_t seed = common.seed.value_or(0);
        engine::FrameLoop::Reset();
        // These four are declared outside the block because the report line is printed after the
        // session has been destroyed.
        std::int64_t frames = 0;
        std::string scene;
        int buildIndex = -1;
        std::size_t objects = 0;
        {
            platform::headless::Options options;
            options.seed = seed;
            auto session = platform::headless::Install(std::move(options), &error);
            if (session == nullptr) {
                err << "starhop: " << error << '\n';
                return 1;
            }
            // Scenes are registered before Boot, which opens the first of them and returns false
            // when it can't.
            RegisterScenes(content);
            if (!engine::FrameLoop::Boot()) {
                err << "starhop: the loading scene did not open\n";
                engine::FrameLoop::Reset();
                return 1;
            }
            // Ends at the frame limit or at a quit request, whichever comes first, so the printed
            // count can be lower than --frames. With --frames 0 no tick runs and the report
            // describes the state right after Boot.
            while (frames < common.frames && !engine::Application::IsQuitRequested()) {
                engine::FrameLoop::Tick();
                ++frames;
            }
            // Copied out before Shutdown, while the active scene and the world's objects can still
            // be asked.
            scene = engine::SceneManager::GetActiveScene().name;
            buildIndex = engine::SceneManager::GetActiveScene().buildIndex;
            objects = engine::World::Objects().size();
            engine::FrameLoop::Shutdown();
        }
        engine::FrameLoop::Reset();
        out << "starhop headless: frames=" << frames << " seed=" << seed << " scene=" << scene
            << " build_index=" << buildIndex << " songs=" << content->catalogue->songs.size() << " objects=" << objects
            << '\n';
        return 0;
    }
};

}  // namespace

std::unique_ptr<AppMode> CreateHeadlessGameMode() { return std::make_unique<HeadlessGameMode>(); }

}  // namespace starhop
