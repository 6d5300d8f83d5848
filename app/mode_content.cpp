/*
 * Loads the game content and moves it into shared, read-only ownership; a failure becomes one line
 * on the error stream and a null pointer.
 */
#include "app/mode_content.h"

#include <optional>
#include <ostream>
#include <string>

namespace starhop {

std::shared_ptr<const GameContent> LoadContentForMode(std::ostream& err) {
    std::string error;
    std::optional<GameContent> loaded = LoadGameContent(&error);
    if (!loaded) {
        err << "starhop: " << error << '\n';
        return nullptr;
    }
    return std::make_shared<const GameContent>(std::move(*loaded));
}

}  // namespace starhop
