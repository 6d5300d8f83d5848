/*
 * Loads the shared picture book on demand and lays layout files over widget trees that are already
 * built. ApplyScreenLayout makes sure of the pictures first, then loads the layout and applies it;
 * read failures and layout faults go to the log.
 */
#include "game/screen_layouts.h"

#include "engine/json_reader.h"
#include "engine/log.h"
#include "engine/text_assets.h"
#include "engine/ui_layout.h"
#include "engine/ui_picture_book.h"

namespace starhop {

void EnsurePictureBook() {
    // An empty book counts as not loaded, so after a load that filled nothing the next call tries
    // again and logs again.
    if (engine::PictureBook::size() > 0) return;
    std::string error;
    std::optional<engine::TextAsset> text = engine::LoadTextAsset(kPicturesAsset, &error);
    if (!text) {
        engine::LogError("screens: " + error);
        return;
    }
    try {
        for (auto& [name, picture] : engine::ReadPictures(text->text, kPicturesAsset)) {
            engine::PictureBook::Set(name, std::move(picture));
        }
    } catch (const engine::JsonError& e) {
        engine::LogError(std::string("screens: ") + e.what());
    }
}

bool ApplyScreenLayout(engine::GameObject& root, const char* asset) {
    EnsurePictureBook();
    std::string error;
    const std::shared_ptr<const engine::Layout> layout = engine::LoadLayout(asset, &error);
    if (layout == nullptr) {
        engine::LogError("screens: " + error);
        return false;
    }
    const std::vector<std::string> errors = engine::ApplyLayout(root, *layout);
    for (const std::string& fault : errors) engine::LogError("screens: " + fault);
    return errors.empty();
}

}  // namespace starhop
