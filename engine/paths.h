#pragma once
// Where the program reads and writes: the writable data folder, the assets root and the
// streaming-assets folder below it.
#include <filesystem>
#include <string_view>

namespace engine {

// The file that marks a folder named "assets" as this program's assets root.
inline constexpr std::string_view kAssetsMarkerFile = "starhop-assets.marker";

// The writable data folder, created on first use: the override if one is set, else
// $STARHOP_DATA_DIR, else $XDG_DATA_HOME/starhop (when absolute), else ~/.local/share/starhop.
// Empty (with an error logged once) when no folder can be made.
[[nodiscard]] std::filesystem::path DataDir();
// Empty path clears the override.
void SetDataDirOverride(const std::filesystem::path& folder);
// Whether the data folder was named (the override or $STARHOP_DATA_DIR) rather than found by
// the XDG rules.
[[nodiscard]] bool IsDataDirGiven();

// The assets root: the override set by the app (its --assets flag), else $STARHOP_ASSETS, else
// the first folder "assets" or "share/starhop/assets" holding the marker file, searched upwards
// from the running executable's folder (a build tree or an installed prefix). Empty (with an
// error logged once) when none is found.
[[nodiscard]] std::filesystem::path AssetsRoot();
void SetAssetsRootOverride(const std::filesystem::path& folder);
// <assets root>/StreamingAssets.
[[nodiscard]] std::filesystem::path StreamingAssetsDir();

}  // namespace engine
