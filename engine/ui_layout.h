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
// textColor, align, outline, outlineColor, ellipsis, button, default, new (the layout adds this
// widget: a picture or label of the look alone), behind (a new node goes first among its
// siblings, so it is drawn under them), children. Anchor presets:
// center, top, bottom, left, right, topLeft, topRight, bottomLeft, bottomRight, stretch,
// stretchTop, stretchBottom, stretchMiddle, stretchLeft, stretchRight.
//
// ApplyLayout lays a node onto an object tree: a child node styles the child of the same name
// (the n-th node of a name takes the n-th child of that name), and a node marked "new" creates
// its widget. Keys a node leaves out keep what the object has, so code that builds a screen's
// behaviour and a layout that gives it its look meet by widget names. A name that matches no
// widget, or a new widget whose name the code already built, is an error naming the file and key
// path: a misspelt name would otherwise draw a dead copy beside the real widget.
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
    bool isNew = false;
    bool behind = false;
    std::vector<LayoutNode> children;
};

struct CanvasLayout {
    Vector2 reference{1080, 1920};
    ScreenMatchMode mode = ScreenMatchMode::Expand;
    float match = 0;
};

struct Layout {
    std::string source;  // the file it was read from, for errors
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

// Lays out a whole screen: the root node onto `root` (see above), and the canvas scaler when
// given. Returns one line per node that could not be laid ("screens/a.json: key
// \"root.children[2]\": ..."); the rest of the screen is laid all the same.
[[nodiscard]] std::vector<std::string> ApplyLayout(GameObject& root, const Layout& layout);

// While `notes` is set, ApplyLayout also notes every value a layout lays over one the code had
// already set on a widget it built ("screens/a.json: key \"root.children[1].size\": ..."): the
// same number in two homes, of which the code's never shows. Null turns it off.
void AuditLayoutOverrides(std::vector<std::string>* notes);

// The descendant at a "/"-separated path of names below `root`, or nullptr.
[[nodiscard]] GameObject* FindWidget(GameObject& root, std::string_view path);

}  // namespace engine
