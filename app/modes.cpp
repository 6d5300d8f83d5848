/*
 * Builds the list of ways the program can run. Its order matters to whoever walks it: --song can
 * satisfy both DesktopMode and LevelMode, and the desktop one stands ahead, after the console,
 * beatmap and submit modes.
 */
#include "app/app_mode.h"
#include "app/level_modes.h"

namespace starhop {
[[nodiscard]] std::unique_ptr<AppMode> CreateConsoleMode();
[[nodiscard]] std::unique_ptr<AppMode> CreateDesktopMode();
[[nodiscard]] std::unique_ptr<AppMode> CreateHeadlessGameMode();
[[nodiscard]] std::unique_ptr<AppMode> CreateSubmitMode();
}  // namespace starhop

namespace starhop {

std::vector<std::unique_ptr<AppMode>> CreateModes() {
    std::vector<std::unique_ptr<AppMode>> modes;
    modes.push_back(CreateConsoleMode());
    modes.push_back(CreateBeatmapMode());
    modes.push_back(CreateSubmitMode());
    modes.push_back(CreateDesktopMode());
    modes.push_back(CreateLevelMode());
    modes.push_back(CreateHeadlessGameMode());
    return modes;
}

}  // namespace starhop
