/*
 * Holds the named pictures in one static map and turns a JSON text into such pictures.
 * ReadPictures first reads the whole text into plain records, then ToLayer checks each one and
 * converts its names to a shape and a colour. It returns the result without touching the book, so
 * a text that fails halfway changes no stored picture; the caller stores the results through
 * PictureBook::Set.
 */
#include "engine/ui_picture_book.h"

#include <array>
#include <utility>

#include "engine/json_reader.h"
#include "engine/ui_layout.h"

namespace engine {

namespace {

constexpr std::array<std::pair<std::string_view, PictureShape>, 11> kShapes{{
    {"rect", PictureShape::Rect},
    {"circle", PictureShape::Circle},
    {"ring", PictureShape::Ring},
    {"star", PictureShape::Star},
    {"heart", PictureShape::Heart},
    {"play", PictureShape::Play},
    {"lock", PictureShape::Lock},
    {"diamond", PictureShape::Diamond},
    {"disc", PictureShape::Disc},
    {"cross", PictureShape::Cross},
    {"bars", PictureShape::Bars},
}};

// The JSON form of a layer, before its names become values.
struct LayerText {
    // These defaults describe a white rectangle that fills the widget, so a layer need only give
    // what differs. Shape, colour and vectors stay raw here so that ToLayer can check them.
    std::string shape = "rect";
    std::string color = "#ffffff";
    std::vector<float> scale{1, 1};
    std::vector<float> offset{0, 0};
    float radius = 0;
    float thickness = 0;
    float softness = 0;
    bool square = false;
};
STARHOP_JSON_RECORD(LayerText, shape, color, scale, offset, radius, thickness, softness, square)

struct PictureText {
    std::vector<LayerText> layers;
};
STARHOP_JSON_RECORD(PictureText, layers)

PictureLayer ToLayer(const LayerText& text, const JsonReader& at) {
    PictureLayer layer;
    bool known = false;
    for (const auto& [name, shape] : kShapes) {
        if (name == text.shape) {
            layer.shape = shape;
            known = true;
        }
    }
    if (!known) at.Fail("unknown shape \"" + text.shape + "\"");
    const std::optional<Color> color = ParseColor(text.color);
    if (!color) at.Fail("colour \"" + text.color + "\" is not \"#rrggbb\" or \"#rrggbbaa\"");
    layer.color = *color;
    if (text.scale.size() != 2 || text.offset.size() != 2) at.Fail("scale and offset take two numbers [x, y]");
    layer.scale = {text.scale[0], text.scale[1]};
    layer.offset = {text.offset[0], text.offset[1]};
    layer.radius = text.radius;
    layer.thickness = text.thickness;
    layer.softness = text.softness;
    layer.square = text.square;
    return layer;
}

}  // namespace

// The map's transparent comparison takes the view directly, without building a string. The pointer
// stays valid until Clear; setting the same name again changes the picture it points to.
const Picture* PictureBook::Find(std::string_view name) {
    const auto found = pictures_.find(name);
    return found != pictures_.end() ? &found->second : nullptr;
}

void PictureBook::Set(const std::string& name, Picture picture) { pictures_[name] = std::move(picture); }

void PictureBook::Clear() { pictures_.clear(); }

std::map<std::string, Picture, std::less<>> ReadPictures(std::string_view text, std::string_view source) {
    const nlohmann::json value = ParseJson(text, source);
    std::map<std::string, PictureText> texts;
    JsonReader(value, source).Read(texts);
    std::map<std::string, Picture, std::less<>> pictures;
    for (const auto& [name, picture] : texts) {
        Picture result;
        for (std::size_t i = 0; i < picture.layers.size(); ++i) {
            // The index comes from layers read out of this same value, so the lookup finds an
            // element. The reader serves to give errors a path such as star.layers[0].
            const JsonReader at(value[name]["layers"][i], source, name + ".layers[" + std::to_string(i) + "]");
            result.layers.push_back(ToLayer(picture.layers[i], at));
        }
        pictures.emplace(name, std::move(result));
    }
    return pictures;
}

}  // namespace engine
