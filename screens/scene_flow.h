#pragma once
// The game's three scenes by name and build index: the loading scene opened at launch, the song
// list and the level.
namespace starhop {

inline constexpr const char* kLoadingScene = "Loading";
inline constexpr const char* kListSongScene = "ListSong";
inline constexpr const char* kLevelScene = "MainGameTheme1";

inline constexpr int kLoadingBuildIndex = 0;
inline constexpr int kListSongBuildIndex = 1;
inline constexpr int kLevelBuildIndex = 2;

}  // namespace starhop
