#pragma once
// Screens laid out from data. A layout text describes a widget tree in reference units:
//
//   { "canvas": { "reference": [1080, 1920], "match": "expand" },      // optional
//     "root": { "name": "Canvas", "children": [
//       { "name": "Score", "anchor": "top", "pivot": [0.5, 1], "offset": [0, -40], "size": [400, 120],
//         "text": "0", "fontSize": 96, "textColor": "#ffffff", "align": "middleCenter" } ] } }
//
// Node keys: name (required), anchor (a preset name or [minX, minY, maxX, maxY]), anchorMin,
// anchorMax, pivot, size, offset, scale, active, picture, color, fill, raycast, text, fontSize,
// textColor, align, outline, outlineColor, ellipsis, button, default, behind (a created node goes first
// among its siblings, so it is drawn under them), children. Anchor presets:
// center, top, bottom, left, right, topLeft, topRight, bottomLeft, bottomRight, stretch,
// stretchTop, stretchBottom, stretchMiddle, stretchLeft, stretchRight.
//
// ApplyLayout lays a node onto an object tree: a child node styles the child of the same name
// (the n-th node of a name takes the n-th child of that name) or creates it. Keys a node leaves
// out keep what the object has, so code that builds a screen's behaviour and a layout that gives
// it its look meet by widget names.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/ui_canvas_scaler.h"
#include "engine/ui_graphic.h"
#include "engine/ui_text.h"

namespace engine {

class GameObject;

struct LayoutNode {
    std::string name;
    std::optional<Vector2> anchorMin, anchorMax, pivot, size, offset, scale;
    std::optional<bool> active;
    std::optional<std::string> picture;
    std::optional<Color> color;
    std::optional<float> fill;
    std::optional<bool> raycast;
    std::optional<std::string> text;
    std::optional<float> fontSize;
    std::optional<Color> textColor;
    std::optional<TextAnchor> align;
    std::optional<float> outline;
    std::optional<Color> outlineColor;
    std::optional<bool> ellipsis;  // cut a too-long line with "…" instead of shrinking it
    bool button = false;
    bool isDefault = false;  // the button Enter and Space press
    bool behind = false;
    std::vector<LayoutNode> children;
};

struct CanvasLayout {
    Vector2 reference{1080, 1920};
    ScreenMatchMode mode = ScreenMatchMode::Expand;
    float match = 0;
};

struct Layout {
    std::optional<CanvasLayout> canvas;
    LayoutNode root;
};

// Throws JsonError naming the source and the key path ("root.children[2].anchor").
[[nodiscard]] Layout ReadLayout(std::string_view text, std::string_view source);
// The layout of an asset (e.g. "screens/level_hud.json"), read once and kept; nullptr with
// `error` naming the file and key when it is missing or malformed.
[[nodiscard]] std::shared_ptr<const Layout> LoadLayout(const std::string& asset, std::string* error);
void ForgetLoadedLayouts();

// "#rgb", "#rrggbb" or "#rrggbbaa"; nullopt otherwise.
[[nodiscard]] std::optional<Color> ParseColor(std::string_view text);

// Lays `node` onto `object` and its children, creating missing children (see above).
void ApplyLayout(GameObject& object, const LayoutNode& node);
// Lays out a whole screen: the root node onto `root`, and the canvas scaler when given.
void ApplyLayout(GameObject& root, const Layout& layout);

// The descendant at a "/"-separated path of names below `root`, or nullptr.
[[nodiscard]] GameObject* FindWidget(GameObject& root, std::string_view path);

}  // namespace engine
