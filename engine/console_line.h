#pragma once
// The developer console's line runner, set by the console when it is created, so that a window
// can offer an input line without knowing the game's commands; and whether a player may open it
// (off until start-up finds development enabled in the build settings).
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

class ConsoleLine {
public:
    using Runner = std::function<std::string(std::string_view)>;
    static void Set(Runner runner) { runner_ = std::move(runner); }
    [[nodiscard]] static bool Available() { return static_cast<bool>(runner_); }
    static void SetEnabled(bool enabled) { enabled_ = enabled; }
    [[nodiscard]] static bool Enabled() { return enabled_; }
    // The command's reply; a note when no console exists.
    [[nodiscard]] static std::string Run(std::string_view line) {
        return runner_ ? runner_(line) : std::string("No console in this build");
    }

private:
    static inline Runner runner_;
    static inline bool enabled_ = false;
};

}  // namespace engine
