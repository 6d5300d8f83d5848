#pragma once
// The game's scenes by name and build index: the loading scene opened at launch, the song list,
// the level and the timing calibration.
namespace starhop {

inline constexpr const char* kLoadingScene = "Loading";
inline constexpr const char* kListSongScene = "ListSong";
inline constexpr const char* kLevelScene = "MainGameTheme1";
// The audio-offset calibration, opened from the song list.
inline constexpr const char* kCalibrationScene = "Calibration";

inline constexpr int kLoadingBuildIndex = 0;
inline constexpr int kListSongBuildIndex = 1;
inline constexpr int kLevelBuildIndex = 2;
inline constexpr int kCalibrationBuildIndex = 3;

}  // namespace starhop
