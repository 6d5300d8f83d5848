#pragma once
// A user-interface label. Its preferred width is what the text needs on one line (the widest
// line when it holds several), measured with the default font's real glyph metrics.
#include <cstdint>
#include <string>

#include "engine/ui_graphic.h"

namespace engine {

// Where the lines sit in the label's rectangle.
enum class TextAnchor : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text final : public Graphic {
public:
    std::string text;
    float fontSize = 48;  // pixels per em
    TextAnchor alignment = TextAnchor::MiddleCenter;
    // Text wider than the rectangle is drawn smaller until it fits, rather than cut off.
    bool shrinkToFit = true;
    // Instead: a line wider than the rectangle is cut at full size, an ellipsis after it (names).
    bool ellipsis = false;
    // An outline around the glyphs (width in pixels per em of 48), for text over a busy picture.
    Color outlineColor = Color::clear();
    float outlineWidth = 0;

    // 0 when no font is installed (logged once by the font loader).
    [[nodiscard]] float preferredWidth() const;
    [[nodiscard]] float preferredHeight() const;
};

}  // namespace engine
