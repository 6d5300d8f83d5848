/*
 * Turns a JSON description of a widget tree into changes on live game objects. ReadLayout checks
 * the text strictly and builds a Layout of nodes in which an absent key stays distinct from a
 * given value, so ApplyLayout touches what the description names and leaves the rest as the code
 * built it. LoadLayout keeps parsed layouts by asset name until ForgetLoadedLayouts drops them. A
 * fault in the text stops the reading at once with a JsonError, while a node that fits no widget
 * is collected as a message and the remaining siblings are still laid out. An audit list, set
 * before ApplyLayout runs, also receives a note for values from the code that the layout replaces.
 */
#include "engine/ui_layout.h"

#include <array>
#include <map>
#include <utility>

#include "engine/game_object.h"
#include "engine/json_reader.h"
#include "engine/text_assets.h"
#include "engine/ui_button.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"

namespace engine {

namespace {

struct AnchorPreset {
    std::string_view name;
    Vector2 min;
    Vector2 max;
};

// Anchors are fractions of the parent with y pointing up, so "top" has y = 1. Equal corners pin
// the widget to a point; corners that differ along an axis stretch it there: "stretchTop" runs
// from (0, 1) to (1, 1), the full width along the upper edge. The array size must match the rows,
// as a missing row would leave a preset with an empty name.
constexpr std::array<AnchorPreset, 15> kAnchorPresets{{
    {"center", {0.5F, 0.5F}, {0.5F, 0.5F}},
    {"top", {0.5F, 1}, {0.5F, 1}},
    {"bottom", {0.5F, 0}, {0.5F, 0}},
    {"left", {0, 0.5F}, {0, 0.5F}},
    {"right", {1, 0.5F}, {1, 0.5F}},
    {"topLeft", {0, 1}, {0, 1}},
    {"topRight", {1, 1}, {1, 1}},
    {"bottomLeft", {0, 0}, {0, 0}},
    {"bottomRight", {1, 0}, {1, 0}},
    {"stretch", {0, 0}, {1, 1}},
    {"stretchTop", {0, 1}, {1, 1}},
    {"stretchBottom", {0, 0}, {1, 0}},
    {"stretchMiddle", {0, 0.5F}, {1, 0.5F}},
    {"stretchLeft", {0, 0}, {0, 1}},
    {"stretchRight", {1, 0}, {1, 1}},
}};

constexpr std::array<std::pair<std::string_view, TextAnchor>, 9> kAlignments{{
    {"upperLeft", TextAnchor::UpperLeft},
    {"upperCenter", TextAnchor::UpperCenter},
    {"upperRight", TextAnchor::UpperRight},
    {"middleLeft", TextAnchor::MiddleLeft},
    {"middleCenter", TextAnchor::MiddleCenter},
    {"middleRight", TextAnchor::MiddleRight},
    {"lowerLeft", TextAnchor::LowerLeft},
    {"lowerCenter", TextAnchor::LowerCenter},
    {"lowerRight", TextAnchor::LowerRight},
}};

// Each key a node may carry; Read rejects the others, so a key it learns to read must be added
// here too, and the size raised with it. "comment" and "pictureNote" are accepted but never read.
constexpr std::array<std::string_view, 27> kNodeKeys{
    "name",         "anchor",   "anchorMin", "anchorMax", "pivot",    "size",     "offset",      "scale", "active",
    "picture",      "color",    "fill",      "raycast",   "text",     "fontSize", "textColor",   "align", "outline",
    "outlineColor", "ellipsis", "button",    "default",   "children", "comment",  "pictureNote", "new",   "behind"};

// Reads one node and, through a new reader for each child, the tree below it. The path grows along
// the way, so an error names its exact place, such as "root.children[2].size".
class NodeReader {
public:
    // The source name is kept as a view, so the caller's string must outlive the reader.
    NodeReader(const nlohmann::json& value, std::string_view source, std::string path)
        : reader_(value, source, std::move(path)), source_(source) {}

    [[nodiscard]] LayoutNode Read() const {
        const nlohmann::json& value = reader_.value();
        if (!value.is_object()) reader_.Fail("expected an object, found " + std::string(value.type_name()));
        for (const auto& [key, item] : value.items()) {
            // A misspelt key is reported rather than ignored, since an ignored one would look like
            // a layout that has no effect.
            bool known = false;
            for (std::string_view allowed : kNodeKeys) known = known || key == allowed;
            if (!known) Child(key).Fail("unknown key");
        }
        LayoutNode node;
        reader_.Field("name", node.name);
        if (node.name.empty()) Child("name").Fail("every node needs a name");
        // The preset comes first so that anchorMin or anchorMax can adjust it: "stretchTop" with
        // anchorMin [0.2, 1] ends as (0.2, 1) to (1, 1).
        if (value.contains("anchor")) ReadAnchor(node);
        ReadVector("anchorMin", node.anchorMin);
        ReadVector("anchorMax", node.anchorMax);
        ReadVector("pivot", node.pivot);
        ReadVector("size", node.size);
        ReadVector("offset", node.offset);
        ReadVector("scale", node.scale);
        ReadOptional("active", node.active);
        ReadOptional("picture", node.picture);
        ReadColor("color", node.color);
        ReadOptional("fill", node.fill);
        // SetFillAmount would clamp such a value silently; here the mistake is reported with its
        // place instead.
        if (node.fill && (*node.fill < 0 || *node.fill > 1)) Child("fill").Fail("must lie in [0, 1]");
        ReadOptional("raycast", node.raycast);
        ReadOptional("text", node.text);
        ReadOptional("fontSize", node.fontSize);
        if (node.fontSize && *node.fontSize <= 0) Child("fontSize").Fail("must be above 0");
        ReadColor("textColor", node.textColor);
        ReadOptional("outline", node.outline);
        ReadOptional("ellipsis", node.ellipsis);
        ReadColor("outlineColor", node.outlineColor);
        if (value.contains("align")) {
            std::string name;
            Child("align").Read(name);
            // An unknown name matches no row and leaves align empty, which is what the check after
            // the loop relies on.
            for (const auto& [text, anchor] : kAlignments) {
                if (text == name) node.align = anchor;
            }
            if (!node.align) Child("align").Fail("unknown alignment \"" + name + "\"");
        }
        reader_.Field("button", node.button);
        reader_.Field("default", node.isDefault);
        reader_.Field("new", node.isNew);
        reader_.Field("behind", node.behind);
        // A widget the code built keeps its place among its siblings, so "behind" without "new"
        // would have no effect and is refused.
        if (node.behind && !node.isNew) Child("behind").Fail("only a \"new\" widget is placed among its siblings");
        if (value.contains("children")) {
            const nlohmann::json& children = value["children"];
            if (!children.is_array())
                Child("children").Fail("expected an array, found " + std::string(children.type_name()));
            // Depth first: a fault in any descendant ends the reading of the whole layout, so no
            // half-read tree is returned.
            for (std::size_t i = 0; i < children.size(); ++i) {
                node.children.push_back(
                    NodeReader(children[i], source(), Key("children") + "[" + std::to_string(i) + "]").Read());
            }
        }
        return node;
    }

private:
    [[nodiscard]] std::string_view source() const { return source_; }
    [[nodiscard]] std::string Key(std::string_view key) const {
        return reader_.path().empty() ? std::string(key) : reader_.path() + "." + std::string(key);
    }
    // Gives a reader for the value under `key`. When the key is absent it wraps the whole node
    // instead, which is good only for a Fail that needs the path (a missing "name"), so callers
    // test for the key before they read through it.
    [[nodiscard]] JsonReader Child(std::string_view key) const {
        const nlohmann::json& value = reader_.value();
        const auto found = value.find(key);
        return JsonReader(found != value.end() ? *found : value, source_, Key(key));
    }
    template <typename T>
    void ReadOptional(std::string_view key, std::optional<T>& out) const {
        // An absent key leaves `out` empty, which ApplyNode takes as "keep what the widget has".
        // That is why "active": false and no "active" at all are different things.
        if (!reader_.value().contains(key)) return;
        T value{};
        Child(key).Read(value);
        out = value;
    }
    void ReadVector(std::string_view key, std::optional<Vector2>& out) const {
        if (!reader_.value().contains(key)) return;
        std::vector<float> numbers;
        const JsonReader child = Child(key);
        child.Read(numbers);
        // Relies on Fail not returning, as the next line indexes both numbers.
        if (numbers.size() != 2) child.Fail("expected two numbers [x, y]");
        out = Vector2{numbers[0], numbers[1]};
    }
    void ReadColor(std::string_view key, std::optional<Color>& out) const {
        if (!reader_.value().contains(key)) return;
        std::string text;
        const JsonReader child = Child(key);
        child.Read(text);
        out = ParseColor(text);
        if (!out) child.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + text + "\"");
    }
    // Accepts a preset name or four numbers and sets both corners at once; [0, 0, 0.5, 1] covers
    // the left half of the parent.
    void ReadAnchor(LayoutNode& node) const {
        const JsonReader child = Child("anchor");
        if (child.value().is_string()) {
            std::string name;
            child.Read(name);
            for (const AnchorPreset& preset : kAnchorPresets) {
                if (preset.name == name) {
                    node.anchorMin = preset.min;
                    node.anchorMax = preset.max;
                    return;
                }
            }
            // Reached only when no preset matched; Fail leaves the function, so a string never
            // gets to the number branch below.
            child.Fail("unknown anchor preset \"" + name + "\"");
        }
        std::vector<float> numbers;
        child.Read(numbers);
        if (numbers.size() != 4) child.Fail("expected a preset name or four numbers [minX, minY, maxX, maxY]");
        node.anchorMin = Vector2{numbers[0], numbers[1]};
        node.anchorMax = Vector2{numbers[2], numbers[3]};
    }

    JsonReader reader_;
    std::string_view source_;
};

// The value of one hexadecimal digit in either case, or -1 for any other character, which
// ParseColor tests before it calculates with the result.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reuses a component the object already has, so fields the layout does not mention keep the values
// the code gave them; adds one with default values only when there is none.
template <class T>
T& Ensure(GameObject& object) {
    if (T* own = object.GetComponent<T>()) return *own;
    return object.AddComponent<T>();
}

// The cache sits inside a function so that it is built on first use, whatever the order in which
// other statics are initialised.
std::map<std::string, std::shared_ptr<const Layout>>& LoadedLayouts() {
    static std::map<std::string, std::shared_ptr<const Layout>> loaded;
    return loaded;
}

}  // namespace

// Accepts three, six or eight hexadecimal digits after '#', and returns nullopt for any other
// length or a bad digit. Alpha is 1 unless eight digits give it.
std::optional<Color> ParseColor(std::string_view text) {
    if (text.size() < 4 || text.front() != '#') return std::nullopt;
    const std::string_view hex = text.substr(1);
    std::array<float, 4> channels{0, 0, 0, 1};
    if (hex.size() == 3) {
        for (std::size_t i = 0; i < 3; ++i) {
            const int digit = HexDigit(hex[i]);
            if (digit < 0) return std::nullopt;
            // Times 17 doubles the digit, as 17 is 0x11: "#f80" has 15, 8 and 0, giving 255, 136
            // and 0, the same colour as "#ff8800".
            channels[i] = static_cast<float>(digit * 17) / 255.0F;
        }
    } else if (hex.size() == 6 || hex.size() == 8) {
        // Two digits make one channel, so six digits fill three and leave alpha at 1, and eight
        // fill all four: "#ff800080" ends with 0x80 = 128, an alpha of about 0.5.
        for (std::size_t i = 0; i < hex.size() / 2; ++i) {
            const int high = HexDigit(hex[2 * i]);
            const int low = HexDigit(hex[2 * i + 1]);
            if (high < 0 || low < 0) return std::nullopt;
            channels[i] = static_cast<float>(high * 16 + low) / 255.0F;
        }
    } else {
        return std::nullopt;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

// Parses and checks a whole layout without touching any widget. `source` goes into error messages
// and is copied into the result, where ApplyLayout uses it as a prefix.
Layout ReadLayout(std::string_view text, std::string_view source) {
    const nlohmann::json value = ParseJson(text, source);
    const JsonReader top(value, source);
    if (!value.is_object()) top.Fail("expected an object, found " + std::string(value.type_name()));
    for (const auto& [key, item] : value.items()) {
        if (key != "canvas" && key != "root" && key != "comment") JsonReader(item, source, key).Fail("unknown key");
    }
    Layout layout;
    layout.source = std::string(source);
    if (value.contains("canvas")) {
        const nlohmann::json& canvas = value["canvas"];
        const JsonReader reader(canvas, source, "canvas");
        if (!canvas.is_object()) reader.Fail("expected an object, found " + std::string(canvas.type_name()));
        CanvasLayout result;
        // Starts from the default resolution, so a canvas without "reference" passes the check
        // below. The error branch therefore runs only when the key is there, which the lookup on a
        // const object needs.
        std::vector<float> reference{result.reference.x, result.reference.y};
        reader.Field("reference", reference);
        if (reference.size() != 2 || reference[0] <= 0 || reference[1] <= 0) {
            JsonReader(canvas["reference"], source, "canvas.reference")
                .Fail("expected two sizes above 0 [width, height]");
        }
        result.reference = {reference[0], reference[1]};
        std::string mode = "expand";
        reader.Field("match", mode);
        if (mode == "expand") {
            result.mode = ScreenMatchMode::Expand;
        } else if (mode == "width" || mode == "height" || mode == "both") {
            result.mode = ScreenMatchMode::MatchWidthOrHeight;
            // The match runs from 0 (width alone) to 1 (height alone); "both" takes the middle,
            // 0.5. In "expand" mode the default stays as it is.
            result.match = mode == "width" ? 0.0F : mode == "height" ? 1.0F : 0.5F;
        } else {
            JsonReader(canvas["match"], source, "canvas.match")
                .Fail("expected \"expand\", \"width\", \"height\" or \"both\"");
        }
        layout.canvas = result;
    }
    if (!value.contains("root")) top.Fail("no \"root\" node");
    layout.root = NodeReader(value["root"], source, "root").Read();
    return layout;
}

// Returns the parsed layout, or nullptr with the reason in `error`, which may itself be null.
// Callers share one constant Layout per asset, and their pointers stay valid after
// ForgetLoadedLayouts.
std::shared_ptr<const Layout> LoadLayout(const std::string& asset, std::string* error) {
    auto& loaded = LoadedLayouts();
    if (const auto found = loaded.find(asset); found != loaded.end()) return found->second;
    std::optional<TextAsset> text = LoadTextAsset(asset, error);
    if (!text) return nullptr;
    try {
        auto layout = std::make_shared<const Layout>(ReadLayout(text->text, asset));
        // Only a success is stored, so an asset that failed is read again on the next call.
        loaded.emplace(asset, layout);
        return layout;
    } catch (const JsonError& e) {
        if (error != nullptr) *error = e.what();
        return nullptr;
    }
}

void ForgetLoadedLayouts() { LoadedLayouts().clear(); }

namespace {

// Null while no audit runs. The list belongs to whoever called AuditLayoutOverrides and must live
// until that is called again with another list or nullptr.
std::vector<std::string>* overrideNotes = nullptr;

// Notes the keys of `node` that replace a value the code gave the widget (anything but the
// component's default).
void NoteOverrides(const GameObject& object, const LayoutNode& node, const std::string& path) {
    std::vector<std::string_view> keys;
    // A key counts when the code set a value of its own (not the default) that the layout changes.
    const auto check = [&keys](std::string_view key, const auto& laid, const auto& current, const auto& fresh) {
        // Three conditions must hold: the layout gives the key, the code moved the value off its
        // default, and the two differ. With a scale laid out as 1.5, a widget at 2 is noted, but
        // one at 1 (the default) or already at 1.5 is not.
        if (laid && current != fresh && current != *laid) keys.push_back(key);
    };
    if (const auto* rect = object.GetComponent<RectTransform>()) {
        // A default-constructed component supplies the defaults, so the audit follows any change
        // to them by itself.
        const RectTransform fresh;
        check("anchorMin", node.anchorMin, rect->anchorMin, fresh.anchorMin);
        check("anchorMax", node.anchorMax, rect->anchorMax, fresh.anchorMax);
        check("pivot", node.pivot, rect->pivot, fresh.pivot);
        check("size", node.size, rect->sizeDelta, fresh.sizeDelta);
        check("offset", node.offset, rect->anchoredPosition(), Vector2{});
    }
    const Vector3 scale = object.transform().localScale();
    check("scale", node.scale, Vector2{scale.x, scale.y}, Vector2{1, 1});
    if (const auto* image = object.GetComponent<Image>()) {
        check("picture", node.picture, image->sprite, std::string());
        check("color", node.color, image->color, Color::white());
    }
    if (const auto* text = object.GetComponent<Text>()) {
        const Text fresh;
        check("text", node.text, text->text, fresh.text);
        check("fontSize", node.fontSize, text->fontSize, fresh.fontSize);
        check("textColor", node.textColor, text->color, fresh.color);
        check("align", node.align, text->alignment, fresh.alignment);
    }
    for (std::string_view key : keys) {
        overrideNotes->push_back("key \"" + path + "." + std::string(key) + "\": the layout replaces " + object.name() +
                                 "'s " + std::string(key) + " from the code");
    }
}

// Applies one node to its object, then matches the child nodes to the object's children and
// recurses. `path` locates the node in the JSON and `widget` names the object in the tree; both
// serve only the messages.
void ApplyNode(GameObject& object, const LayoutNode& node, const std::string& path, const std::string& widget,
               std::vector<std::string>& errors) {
    // Must come before the first write below, as the audit compares the values the code left with
    // those about to replace them. A widget the layout itself added has no values from the code.
    if (overrideNotes != nullptr && !node.isNew) NoteOverrides(object, node, path);
    auto& rect = Ensure<RectTransform>(object);
    if (node.anchorMin) rect.anchorMin = *node.anchorMin;
    if (node.anchorMax) rect.anchorMax = *node.anchorMax;
    if (node.pivot) rect.pivot = *node.pivot;
    if (node.size) rect.sizeDelta = *node.size;
    if (node.offset) rect.SetAnchoredPosition(*node.offset);
    if (node.scale) object.transform().SetLocalScale({node.scale->x, node.scale->y, 1});
    // An Image is added only when a picture key asks for one, so a node that just groups others
    // stays without a graphic.
    if (node.picture || node.color || node.fill) {
        auto& image = Ensure<Image>(object);
        if (node.picture) image.sprite = *node.picture;
        if (node.color) image.color = *node.color;
        if (node.fill) {
            image.SetFillAmount(*node.fill);
            // A bar only shows; a press on it belongs to what lies under it.
            if (!node.raycast) image.raycastTarget = false;
        }
    }
    if (node.text || node.fontSize || node.textColor || node.align || node.outline || node.ellipsis) {
        auto& text = Ensure<Text>(object);
        if (node.text) text.text = *node.text;
        if (node.fontSize) text.fontSize = *node.fontSize;
        if (node.textColor) text.color = *node.textColor;
        if (node.align) text.alignment = *node.align;
        if (node.outline) text.outlineWidth = *node.outline;
        if (node.outlineColor) text.outlineColor = *node.outlineColor;
        if (node.ellipsis) text.ellipsis = *node.ellipsis;
        // A label only shows; a press on it belongs to what lies under it.
        if (!node.raycast) text.raycastTarget = false;
    }
    // Comes after the defaults for bars and labels so that an explicit "raycast" decides for both
    // graphics, including those the code had added. With neither an Image nor a Text on the object
    // it changes nothing.
    if (node.raycast) {
        if (auto* image = object.GetComponent<Image>()) image->raycastTarget = *node.raycast;
        if (auto* text = object.GetComponent<Text>()) text->raycastTarget = *node.raycast;
    }
    // "default" alone is enough to make a button, and "button" alone clears the default mark of an
    // existing one. With neither set, a button from the code is left as it is.
    if (node.button || node.isDefault) Ensure<Button>(object).isDefault = node.isDefault;
    // What the code built; the layout's own new widgets are no widgets to style.
    std::vector<GameObject*> built;
    // The list is taken before any new widget is created, so a node without "new" cannot match one
    // this layout has just added. Children already due for destruction are left out, or a node
    // could style a widget about to vanish.
    for (Transform* child : object.transform().Children()) {
        if (!child->gameObject().IsPendingDestroy()) built.push_back(&child->gameObject());
    }
    // Counts the nodes met so far under each name. The keys are views into the names of
    // node.children, which outlive this map.
    std::map<std::string_view, int> seen;
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        const LayoutNode& childNode = node.children[i];
        const std::string childPath = path + ".children[" + std::to_string(i) + "]";
        const std::string childWidget = widget + "/" + childNode.name;
        const auto fail = [&](const std::string& what) {
            errors.push_back("key \"" + childPath + "\": \"" + childNode.name + "\" " + what);
        };
        std::vector<GameObject*> named;
        for (GameObject* child : built) {
            if (child->name() == childNode.name) named.push_back(child);
        }
        GameObject* match = nullptr;
        if (childNode.isNew) {
            // Two nodes marked new may share a name, as only widgets from before this call count
            // here. Applying the same layout a second time to the same objects ends up here,
            // because the first pass left its widgets behind.
            if (!named.empty()) {
                fail("is marked new, but " + childWidget + " exists already");
                // Skips the whole subtree of the failed node, so faults further down in it go
                // unreported until this one is mended; the siblings go on.
                continue;
            }
            match = &GameObject::Create(childNode.name, &object.transform());
            if (childNode.behind) match->transform().SetAsFirstSibling();
        } else {
            // Nodes with the same name take the widgets of that name in child order: the second
            // "Row" node gets the second "Row" widget. If there is only one, wanted is 1, not
            // below the size 1, and the message says "is node 2 of that name".
            const int wanted = seen[childNode.name]++;
            if (wanted >= static_cast<int>(named.size())) {
                fail(named.empty() ? "names no widget under " + widget + " (a widget the layout adds is marked \"new\")"
                                   : "is node " + std::to_string(wanted + 1) + " of that name, but " + widget +
                                         " has " + std::to_string(named.size()));
                continue;
            }
            match = named[static_cast<std::size_t>(wanted)];
        }
        // A widget just created has no children yet, so nodes below it must be marked new as well.
        ApplyNode(*match, childNode, childPath, childWidget, errors);
    }
    // Comes last so that the object and its subtree already carry their laid-out values when it is
    // switched on or off.
    if (node.active) object.SetActive(*node.active);
}

}  // namespace

// Lays `layout` over the tree at `root` and returns a message for each node that could not be
// placed, or an empty list. Nodes that did match stay applied even when others failed. The root
// node goes to `root` itself, without comparing names.
std::vector<std::string> ApplyLayout(GameObject& root, const Layout& layout) {
    if (layout.canvas) {
        auto& scaler = Ensure<CanvasScaler>(root);
        scaler.referenceResolution = layout.canvas->reference;
        scaler.screenMatchMode = layout.canvas->mode;
        scaler.matchWidthOrHeight = layout.canvas->match;
    }
    std::vector<std::string> errors;
    // Remembers where this call's notes begin, since the audit list may hold notes from earlier
    // layouts that already have their source in front.
    const std::size_t notesBefore = overrideNotes != nullptr ? overrideNotes->size() : 0;
    ApplyNode(root, layout.root, "root", root.name(), errors);
    for (std::string& error : errors) error = layout.source + ": " + error;
    if (overrideNotes != nullptr) {
        for (std::size_t i = notesBefore; i < overrideNotes->size(); ++i)
            (*overrideNotes)[i] = layout.source + ": " + (*overrideNotes)[i];
    }
    return errors;
}

void AuditLayoutOverrides(std::vector<std::string>* notes) { overrideNotes = notes; }

// Follows a path such as "Panel/Row/Label" down from `root`, one name per level; an empty path
// gives `root` itself, and a missing step gives nullptr. It takes the first child of each name and
// does not go back: if only the second "Row" has a "Label", the result is nullptr.
GameObject* FindWidget(GameObject& root, std::string_view path) {
    GameObject* at = &root;
    while (!path.empty() && at != nullptr) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        GameObject* next = nullptr;
        for (Transform* child : at->transform().Children()) {
            if (child->gameObject().name() == name) {
                next = &child->gameObject();
                break;
            }
        }
        at = next;
    }
    return at;
}

}  // namespace engine
