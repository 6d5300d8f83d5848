#pragma once
// The game content a mode plays, loaded once per run.
#include <iosfwd>
#include <memory>

#include "game/game_content.h"

namespace starhop {

// The tuning and catalogue under the assets, or nullptr after saying on `err` what is wrong.
[[nodiscard]] std::shared_ptr<const GameContent> LoadContentForMode(std::ostream& err);

}  // namespace starhop
