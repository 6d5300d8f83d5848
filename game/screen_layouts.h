#pragma once
// The screens' looks from assets/screens/: the picture book every screen draws from and the
// layout files laid onto the widget trees the scene builders make.
#include "engine/game_object.h"

namespace starhop {

inline constexpr const char* kPicturesAsset = "screens/pictures.json";

// Reads the picture book once; a missing or malformed file is logged naming the file and key
// (widgets then draw as plain rectangles).
void EnsurePictureBook();
// Lays the layout `asset` onto `root`; false (logged with the file and key) when the layout is
// missing or malformed, leaving the tree as built, or when some of its nodes name widgets the
// tree lacks (each logged; the rest is laid).
bool ApplyScreenLayout(engine::GameObject& root, const char* asset);

}  // namespace starhop
