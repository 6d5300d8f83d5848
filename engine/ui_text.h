#pragma once
// A user-interface label. Its preferred width is what the text needs on one line (the widest
// line when it holds several), measured with the default font's real glyph metrics.
#include <string>

#include "engine/ui_graphic.h"

namespace engine {

class Text final : public Graphic {
public:
    std::string text;
    float fontSize = 48;  // pixels per em

    // 0 when no font is installed (logged once by the font loader).
    [[nodiscard]] float preferredWidth() const;
    [[nodiscard]] float preferredHeight() const;
};

}  // namespace engine
