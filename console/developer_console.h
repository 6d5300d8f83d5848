#pragma once
// The developer console's component: when created it registers the game's commands. Lines
// reach it through RunHeadlessConsole (`starhop --headless --console`) or, in the desktop window,
// through engine::ConsoleLine (the backquote key or F1 opens it).
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "console/command_registry.h"
#include "console/gm_command.h"
#include "engine/component.h"

namespace starhop {

class DeveloperConsole : public engine::Component {
public:
    void Awake() override;

    [[nodiscard]] std::string Execute(std::string_view line) const { return registry_.Execute(line); }
    [[nodiscard]] console::CommandRegistry& registry() { return registry_; }
    // The console created first, also while its object is inactive.
    [[nodiscard]] static DeveloperConsole* Live() { return live_.Get(); }

private:
    static inline engine::Handle<DeveloperConsole> live_;
    console::CommandRegistry registry_;
    std::unique_ptr<GMCommand> gmCommand_;
};

// Reads commands from `in`, one a line, and prints each returned text to `out`, letting the game
// run one frame after each line. Besides the game's commands it understands "wait <seconds>",
// which lets the game run that long (an ad is shown and closed while it waits). Returns 0.
int RunHeadlessConsole(std::istream& in, std::ostream& out);

// A whole headless session on a blank engine: the ad mediator, the ad pacing and the console,
// then RunHeadlessConsole; the engine is shut down at the end. Returns 0.
int RunHeadlessConsoleSession(std::istream& in, std::ostream& out);

// Lets start-up show or hide the console's object (through its start-up hook).
void RegisterConsoleStartupHooks();

}  // namespace starhop
