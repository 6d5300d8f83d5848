/*
 * Feeds typed lines to a DeveloperConsole's command registry, from an input stream or from the
 * window's console line. The first component to wake becomes the shared live console, and each one
 * fills its own registry once. The stream loop alternates one command with one engine frame, and
 * the session function wraps it between engine reset and shutdown.
 */
#include "console/developer_console.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

#include "ads/ad_helper.h"
#include "ads/ads_setting_manager.h"
#include "engine/console_line.h"
#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "services/startup_hooks.h"

namespace starhop {

void DeveloperConsole::Awake() {
    // A later console leaves the handle and the line handler alone while the first still exists,
    // yet goes on to fill its own registry.
    if (!live_) {
        live_ = engine::Handle<DeveloperConsole>(this);
        // Through the handle: the window's console line must not outlive this component.
        engine::ConsoleLine::Set([](std::string_view line) {
            const DeveloperConsole* live = Live();
            return live != nullptr ? live->Execute(line) : std::string("The console is gone");
        });
    }
    // A repeated Awake would otherwise register each command a second time.
    if (gmCommand_) return;
    gmCommand_ = std::make_unique<GMCommand>();
    gmCommand_->RegisterCommands(registry_);
}

int RunHeadlessConsole(std::istream& in, std::ostream& out) {
    DeveloperConsole* consoleComponent = engine::FindFirstObjectByType<DeveloperConsole>();
    if (consoleComponent == nullptr) {
        consoleComponent = &engine::GameObject::Create("DeveloperConsole").AddComponent<DeveloperConsole>();
    }
    engine::Handle<DeveloperConsole> live(consoleComponent);
    const auto& commands = live->registry().Commands();
    // Registered names are kept in lower case, so this finds the "Wait" added below and a second
    // run on the same console does not add it again.
    const bool hasWait = std::any_of(commands.begin(), commands.end(), [](const auto& c) { return c.name == "wait"; });
    if (!hasWait) {
        live->registry().Add("Wait", console::CommandParameter{"seconds"},
                             "Let the game run for a number of seconds (headless console)", [](std::int32_t seconds) {
                                 if (seconds < 0 || seconds > 3600) return std::string("Wait takes 0 to 3600 seconds");
                                 // The deadline is in real time and is tested between frames, so a
                                 // wait can overrun by part of a frame.
                                 const double until = engine::Time::realtimeAsDouble() + seconds;
                                 while (engine::Time::realtimeAsDouble() < until) engine::FrameLoop::Tick();
                                 return "Waited " + std::to_string(seconds) + " s";
                             });
    }
    std::string line;
    while (std::getline(in, line)) {
        // A command or a frame may have destroyed the console since the last line, so the handle
        // is tested before each use; the line just read is then dropped.
        if (!live) {
            out << "The developer console is gone\n";
            return 0;
        }
        const std::string text = live->Execute(line);
        if (!text.empty()) out << text << '\n';
        out.flush();
        engine::FrameLoop::Tick();
    }
    return 0;
}

int RunHeadlessConsoleSession(std::istream& in, std::ostream& out) {
    engine::FrameLoop::Reset();
    engine::GameObject& ads = engine::GameObject::Create("AdHelper");
    ads.AddComponent<AdHelper>();
    ads.AddComponent<AdsSettingManager>();
    engine::GameObject::Create("DeveloperConsole").AddComponent<DeveloperConsole>();
    const int result = RunHeadlessConsole(in, out);
    engine::FrameLoop::Shutdown();
    return result;
}

void RegisterConsoleStartupHooks() {
    StartupHooks::RegisterConsoleVisibility([](bool show) {
        // The window's console opens only where development is enabled.
        engine::ConsoleLine::SetEnabled(show);
        // Looked up when the hook runs, so the hook can be registered before a console exists;
        // Live also finds an inactive one, which lets it be shown again.
        if (DeveloperConsole* live = DeveloperConsole::Live()) live->gameObject().SetActive(show);
    });
}

}  // namespace starhop
