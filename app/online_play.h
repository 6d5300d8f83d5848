#pragma once
// The game goes online when a score server is named (--server, else the build setting
// "score_server"): a leaderboard client sends finished runs, and every level run is captured
// for it. Without one, or with an address that is not one (said on `err`), it plays offline.
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/level_run_capture.h"

namespace starhop {

// Nullptr when offline. Call after the frame loop is reset and the input is installed.
[[nodiscard]] std::unique_ptr<LevelRunCapture> GoOnline(const std::string& serverFlag,
                                                        std::shared_ptr<const GameContent> content, std::ostream& err);

}  // namespace starhop
