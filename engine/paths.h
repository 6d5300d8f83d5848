#pragma once
// Where the program reads and writes: the writable data folder, the assets root and the
// streaming-assets folder below it.
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The file that marks a folder named "assets" as this program's assets root.
inline constexpr std::string_view kAssetsMarkerFile = "starhop-assets.marker";

// The writable data folder, created on first use: the override if one is set, else
// $STARHOP_DATA_DIR, else $XDG_DATA_HOME/starhop (when absolute), else ~/.local/share/starhop.
// Empty (with an error logged once) when no folder can be made or written to, or when writing is
// disabled; then nothing may be written anywhere else in its place.
[[nodiscard]] std::filesystem::path DataDir();
// Why DataDir() is empty ("data folder X: cannot write: ..."); empty when it is usable or when
// writing is disabled.
[[nodiscard]] std::string DataDirProblem();
// Empty path clears the override.
void SetDataDirOverride(const std::filesystem::path& folder);
// Whether the data folder was named (the override or $STARHOP_DATA_DIR) rather than found by
// the XDG rules.
[[nodiscard]] bool IsDataDirGiven();
// A run that keeps nothing: DataDir() stays empty, without an error.
void SetDataDirDisabled(bool disabled);
[[nodiscard]] bool IsDataDirDisabled();

// Creates `folder` (absolute) and tries writing in it: empty when usable, else
// "cannot create: ..." or "cannot write: ...". Every folder the program writes to is found
// usable this way.
[[nodiscard]] std::string FolderProblem(const std::filesystem::path& folder);

// The assets root: the override set by the app (its --assets flag), else $STARHOP_ASSETS, else
// the first folder "assets" or "share/starhop/assets" holding the marker file, searched upwards
// from the running executable's folder (a build tree or an installed prefix). Empty (with an
// error logged once) when none is found.
[[nodiscard]] std::filesystem::path AssetsRoot();
void SetAssetsRootOverride(const std::filesystem::path& folder);
// <assets root>/StreamingAssets.
[[nodiscard]] std::filesystem::path StreamingAssetsDir();

}  // namespace engine
