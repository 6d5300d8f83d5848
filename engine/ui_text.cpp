/*
 * Measures a label: the width comes from PreferredWidth, the height is line height times line
 * count, so "a\nb" counts as two lines.
 */
#include "engine/ui_text.h"

#include <algorithm>

#include "engine/font_metrics.h"

namespace engine {

float Text::preferredWidth() const { return PreferredWidth(text, fontSize); }

float Text::preferredHeight() const {
    const Font* font = Font::Default();
    if (font == nullptr) return 0;
    const auto lines = 1 + std::count(text.begin(), text.end(), '\n');
    return font->LineHeight(fontSize) * static_cast<float>(lines);
}

}  // namespace engine
