#pragma once
// The program's folders by the XDG base directory rules, beside the data folder (paths.h):
//   config  $XDG_CONFIG_HOME/starhop  (~/.config/starhop)       the settings store
//   state   $XDG_STATE_HOME/starhop   (~/.local/state/starhop)  the log file, the stand-ins' records
//   cache   $XDG_CACHE_HOME/starhop   (~/.cache/starhop)        what can be made again (the font atlas)
// A value that is not an absolute path is ignored, as the rules say. A data folder given by
// --data-dir or STARHOP_DATA_DIR holds all of them, so a test or a portable run keeps
// everything in one place. Each is created and found writable on first use; empty when it
// cannot be (logged once) or when the data folder itself is not usable.
#include <filesystem>
#include <string>

namespace engine {

[[nodiscard]] std::filesystem::path ConfigDir();
[[nodiscard]] std::filesystem::path StateDir();
[[nodiscard]] std::filesystem::path CacheDir();

// Why the game could not keep what the player does: the data folder's problem, else the config
// folder's ("config folder X: cannot write: ..."); empty when both are usable or writing is
// disabled. A state or cache folder that cannot be used loses only logs and what can be made
// again, and is logged instead.
[[nodiscard]] std::string KeepingProblem();

// The settings store, the stand-ins' records and the font atlas's cache lived in the data folder
// before the config, state and cache folders were used: the first time any of these folders is
// asked for, they are moved over, never over a file already there (that one is kept, the old one
// left where it is, with a warning). Cached pictures stay in the data folder, where their
// addresses point.
// Forgets the folders found, so the next call looks again (tests change the environment).
void ResetXdgFolders();

// Sends the log to starhop.log in the state folder (rotated as it grows); false when there is
// no state folder.
bool StartLogFile();

}  // namespace engine
