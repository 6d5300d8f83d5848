/*
 * Plays the demo scene for a set number of frames and gathers its counters. The taps are scripted
 * before the platform is installed, because the session takes them as its input. The scene adds to
 * the stats while frames run; the remaining figures are read from the engine at the end.
 */
#include "tests/app/demo_run.h"

#include "engine/application.h"
#include "engine/audio_source.h"
#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "engine/tween.h"
#include "platform/headless/headless_platform.h"

namespace starhop {

namespace {

// A tap on the button every two seconds, and one beside it that must not click.
constexpr std::int64_t kTapEveryFrames = 120;

}  // namespace

DemoStats RunDemo(std::int64_t frames, std::uint64_t seed) {
    engine::FrameLoop::Reset();
    engine::ScriptedInput taps;
    taps.Tap(10, {20, 20});
    for (std::int64_t frame = 30; frame <= frames; frame += kTapEveryFrames)
        taps.Tap(frame, {starhop::DemoButtonX(), starhop::DemoButtonY()});

    platform::headless::Options options;
    options.seed = seed;
    options.input = &taps;
    DemoStats stats;
    stats.seed = seed;
    {
        // Lives in the inner block, so the platform is gone before the last engine reset.
        auto session = platform::headless::Install(std::move(options));
        RegisterDemoScene(stats);
        if (session == nullptr || !engine::FrameLoop::Boot()) return stats;
        while (stats.frames < frames && !engine::Application::IsQuitRequested()) {
            engine::FrameLoop::Tick();
            ++stats.frames;
        }
        // Read before Shutdown, while the objects still exist.
        stats.objects = static_cast<int>(engine::World::Objects().size());
        stats.tweensActive = engine::Tweens::ActiveCount();
        if (const auto* music = engine::FindFirstObjectByType<engine::AudioSource>())
            stats.musicTime = music->timeAsDouble();
        stats.checksum = PositionsChecksum();
        engine::FrameLoop::Shutdown();
    }
    engine::FrameLoop::Reset();
    return stats;
}

}  // namespace starhop
