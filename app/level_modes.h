#pragma once
// The level from the command line:
//   starhop --headless --song N [--autoplay] [--seed S] [--replay FILE] [--record FILE] [--difficulty D] [--continue]
//     plays song N from the first tap to the result panel request and prints one JSON line;
//   starhop beatmap --distance D [--time-check T] TEXT
//     prints which beats of a beat-time text become jumps.
#include <memory>

#include "app/app_mode.h"

namespace starhop {

[[nodiscard]] std::unique_ptr<AppMode> CreateLevelMode();
[[nodiscard]] std::unique_ptr<AppMode> CreateBeatmapMode();

}  // namespace starhop
