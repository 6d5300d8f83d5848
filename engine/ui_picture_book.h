#pragma once
// The interface's pictures, drawn from shapes rather than image files: a picture is a stack of
// layers, each a signed-distance shape with a colour, placed inside the widget's rectangle. An
// Image names its picture in `sprite`; the desktop renderer looks it up here, and a sprite with
// no picture draws as a plain rectangle. Pictures are read from a JSON text (see ReadPictures).
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/ui_graphic.h"

namespace engine {

enum class PictureShape : std::uint8_t { Rect, Circle, Ring, Star, Heart, Play, Lock, Diamond, Disc, Cross, Bars };

struct PictureLayer {
    PictureShape shape = PictureShape::Rect;
    Color color;
    Vector2 scale{1, 1};   // fraction of the widget's rectangle the layer covers
    Vector2 offset{0, 0};  // of the layer's centre, in fractions of the rectangle
    float radius = 0;      // corner radius (Rect), as a fraction of the shorter half side
    float thickness = 0;   // ring width (Ring, Disc groove; Rect: only a rim this wide), as a fraction of the radius
    float softness = 0;    // blur width as a fraction of the shorter half side: shadows, glows
    bool square = false;   // keep the shape square inside the rectangle (icons)
};

struct Picture {
    std::vector<PictureLayer> layers;
};

class PictureBook {
public:
    // Nullptr for an unknown name. Allocates nothing.
    [[nodiscard]] static const Picture* Find(std::string_view name);
    static void Set(const std::string& name, Picture picture);
    static void Clear();
    [[nodiscard]] static std::size_t size() { return pictures_.size(); }

private:
    static inline std::map<std::string, Picture, std::less<>> pictures_;
};

// Reads `{ "name": { "layers": [ { "shape": "star", "color": "#ffcc00", ... } ] } }`; throws
// JsonError naming the source and the key of the first bad value.
[[nodiscard]] std::map<std::string, Picture, std::less<>> ReadPictures(std::string_view text, std::string_view source);

}  // namespace engine
