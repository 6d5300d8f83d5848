/*
 * Turns the active widget tree, the immediate labels and the ad overlay into triangles for one
 * frame. Build walks the tree parents first; pictures become layers and text becomes glyph quads,
 * and both end in Polygon, which appends blended triangles to vertices_ and groups them into runs_
 * by shader. Opaque insides also go to occluders_, and shapes_ numbers both lists on one depth
 * scale. clip_ is shared state: it has to be set before anything is added, and it is copied into
 * each blended vertex. An opaque layer that covers the screen throws away what was gathered before
 * it.
 */
#include "platform/sdl/ui_batch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "engine/font_metrics.h"
#include "engine/game_object.h"
#include "engine/ui_ad_overlay.h"
#include "engine/ui_image.h"
#include "engine/ui_immediate.h"
#include "engine/ui_scroll_rect.h"

// Sections: rectangle helpers · Build and the ad overlay · the walk over the widget tree
// (Walk, AddWidget) · the backdrop and its colour grid · text lines · occluders · the
// shaded-area estimate · quads.

namespace platform::sdl {

namespace {

// Rectangles that don't meet give a zero size, not a negative one: spans 0..10 and 20..30 give x
// 20, width 0. Polygon and AddOccluder drop such empty results.
engine::Rect Intersect(const engine::Rect& a, const engine::Rect& b) {
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width);
    const float y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0F, x1 - x0), std::max(0.0F, y1 - y0)};
}

// The comparisons are strict, so rectangles that only share an edge don't overlap.
bool Overlaps(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

engine::Color Times(engine::Color a, engine::Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The layer used for an image without a picture; the tint then gives it its colour.
constexpr engine::PictureLayer kPlainLayer{};

// How many lines a text holds.
std::size_t LineCount(std::string_view text) {
    // An empty text is one line, and a closing newline adds an empty one: "a\n" holds two. AddText
    // counts its loops by this.
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

void UiBatch::Build(float width, float height) {
    vertices_.clear();
    occluders_.clear();
    runs_.clear();
    shapes_ = 0;
    const engine::Rect screen{0, 0, width, height};
    screen_ = screen;
    // Only roots start a walk; their descendants are reached through Walk, so nothing is added
    // twice.
    for (const auto& object : engine::World::Objects()) {
        if (object->transform().parent() == nullptr) Walk(*object, screen, false);
    }
    // The walk leaves clip_ at the last widget's clip, which may be a scroll view's, so it is
    // opened to the whole screen for the labels and the overlay.
    clip_ = screen;
    for (const auto* label = engine::ImmediateGui::begin(); label != engine::ImmediateGui::end(); ++label) {
        // Label rectangles measure y down from the top, while the batch has y growing upwards: on
        // a 1920 high screen a label at y 100, 50 high, starts at 1770.
        const engine::Rect rect{label->rect.x, height - label->rect.y - label->rect.height, label->rect.width,
                                label->rect.height};
        AddText(rect, label->view(), label->fontSize, label->alignment, label->color, false, {0, 0, 0, 0.8F}, 3);
    }
    if (engine::FullScreenAdOverlay::shown()) AddAdOverlay(width, height);
    // The reversal goes vertex by vertex. Triangles stay whole because each is three vertices in a
    // row, but their winding turns round, so readers of the list can't rely on one winding.
    std::reverse(occluders_.begin(), occluders_.end());  // front to back: each pixel written once
}

void UiBatch::AddAdOverlay(float width, float height) {
    // Laid out like the screens, in a 1080 x 1920 frame fitted to the window.
    const float s = std::min(width / 1080.0F, height / 1920.0F);
    // Positive y is up and x, y name the box's middle. At 1080 x 1920 the scale is 1, and
    // box(-380, 820, 150, 80) starts at 540 - 455 = 85 across and 960 + 780 = 1740 up.
    const auto box = [&](float x, float y, float w, float h) {  // reference units from the centre
        return engine::Rect{width * 0.5F + (x - w * 0.5F) * s, height * 0.5F + (y - h * 0.5F) * s, w * s, h * s};
    };
    const engine::Color white{1, 1, 1, 1}, muted{0.6F, 0.64F, 0.78F, 1}, none{0, 0, 0, 0};
    // The backdrop takes the whole window, not the fitted frame, so a window of another shape has
    // no uncovered strips.
    AddPicture({0, 0, width, height}, engine::PictureBook::Find("ad_backdrop"), {0.05F, 0.06F, 0.12F, 1}, 1, 0);
    AddPicture(box(-380, 820, 150, 80), engine::PictureBook::Find("button_primary"), white, 1, 0);
    AddText(box(-380, 820, 150, 80), "AD", 48 * s, engine::TextAnchor::MiddleCenter, white, true, none, 0);
    AddPicture(box(0, 120, 420, 420), engine::PictureBook::Find("play_video_icon"), white, 1, 0);
    AddText(box(0, -200, 1000, 120), engine::FullScreenAdOverlay::kind(), 96 * s, engine::TextAnchor::MiddleCenter,
            white, true, none, 0);
    AddText(box(0, -300, 1000, 70), "from the stand-in ad network", 44 * s, engine::TextAnchor::MiddleCenter, muted,
            true, none, 0);
    // Rounded up, so 0.2 seconds left still reads as 1 and "Closing" appears only when no time
    // remains.
    const int left = static_cast<int>(std::ceil(engine::FullScreenAdOverlay::secondsLeft()));
    const bool closable = engine::FullScreenAdOverlay::closeButtonShown();
    // The longest line, with an eleven-character number, is 33 characters, so it fits and n is the
    // true length of the text. A failed format gives a negative n, which becomes an empty line
    // below.
    char line[48];
    const int n =
        closable ? std::snprintf(line, sizeof line, "Close it with X or Escape")
        : left > 0
            ? std::snprintf(
                  line, sizeof line,
                  engine::FullScreenAdOverlay::closeButtonAfter() ? "You can close it in %d s" : "Closes in %d s", left)
            : std::snprintf(line, sizeof line, "Closing");
    AddText(box(0, -520, 1000, 90), std::string_view(line, n > 0 ? static_cast<std::size_t>(n) : 0), 60 * s,
            engine::TextAnchor::MiddleCenter, white, true, none, 0);
    // The close button shows once the ad has run its time; the ad network reads its presses.
    if (closable) {
        const engine::Rect close = engine::FullScreenAdOverlay::CloseButtonRect(width, height);
        AddPicture(close, engine::PictureBook::Find("icon_close"), white, 1, 0);
    }
}

// Adds an object and then its children, so children lie over their parent and later siblings over
// earlier ones. `clip` is the area inherited from the scroll views above; `cull` is set only for
// direct children of a scroll view's content.
void UiBatch::Walk(const engine::GameObject& object, const engine::Rect& clip, bool cull) {
    // Leaving here drops the whole subtree, so children of an inactive object need no check of
    // their own.
    if (!object.activeSelf() || object.IsPendingDestroy()) return;
    // An object without a RectTransform draws nothing, but its children are still walked with the
    // same clip.
    const auto* rect = object.GetComponent<engine::RectTransform>();
    engine::Rect childClip = clip;
    bool cullChildren = false;
    if (rect != nullptr) {
        const engine::Rect area = rect->ScreenRect();
        // Entries of a scroll view that lie outside it cost nothing.
        if (cull && !Overlaps(area, clip)) return;
        // Set anew for each widget, since a sibling's subtree may have left a narrower clip. A
        // scroll view's own picture and text use the outer clip; only its children are cut to its
        // area.
        clip_ = clip;
        AddWidget(object);
        if (const auto* scroll = object.GetComponent<engine::ScrollRect>(); scroll != nullptr && scroll->enabled()) {
            childClip = Intersect(clip, area);
        }
        // The culling test is switched on when this object is the content of its parent's scroll
        // view. Deeper descendants aren't tested one by one: they go with the entry that holds
        // them.
        if (const auto* parent = object.transform().parent(); parent != nullptr) {
            const auto* scroll = parent->gameObject().GetComponent<engine::ScrollRect>();
            cullChildren = scroll != nullptr && scroll->content.Get() == rect;
        }
    }
    for (const engine::Transform* child : object.transform().Children())
        Walk(child->gameObject(), childClip, cullChildren);
}

// The object must have a RectTransform, as it is used unchecked; Walk calls this only after
// finding one. The image goes in before the text, so a widget's text lies over its own picture.
void UiBatch::AddWidget(const engine::GameObject& object) {
    const auto* rect = object.GetComponent<engine::RectTransform>();
    const engine::Rect area = rect->ScreenRect();
    if (const auto* image = object.GetComponent<engine::Image>();
        image != nullptr && image->enabled() && image->color.a > 0) {
        // With no sprite name the picture is null, which AddPicture draws as a plain rectangle in
        // the image's colour.
        const engine::Picture* picture = image->sprite.empty() ? nullptr : engine::PictureBook::Find(image->sprite);
        const float angle = object.transform().eulerAngles().z * engine::mathf::Deg2Rad;
        AddPicture(area, picture, image->color, std::clamp(image->fillAmount(), 0.0F, 1.0F), angle);
    }
    if (const auto* text = object.GetComponent<engine::Text>();
        text != nullptr && text->enabled() && !text->text.empty() && text->color.a > 0) {
        // The font follows the widget's vertical scale. The absolute value keeps a mirrored
        // widget's text, because AddText drops sizes of zero or less.
        const float scale = std::fabs(rect->lossyScale().y);
        // The ellipsis wins over shrinking: text that may be cut keeps its size.
        AddText(area, text->text, text->fontSize * scale, text->alignment, text->color,
                text->shrinkToFit && !text->ellipsis, text->outlineColor, text->outlineWidth * scale, text->ellipsis);
    }
}

// Adds the layers back to front. When AddLayer returns true it has drawn nothing and only noted
// the colour, so AddBackdrop has to follow at once.
void UiBatch::AddPicture(const engine::Rect& rect, const engine::Picture* picture, engine::Color tint, float fill,
                         float angle) {
    if (fill <= 0) return;
    if (picture == nullptr) {
        if (AddLayer(rect, kPlainLayer, tint, fill, angle)) AddBackdrop(rect, {}, tint);
        return;
    }
    const auto& layers = picture->layers;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (!AddLayer(rect, layers[i], tint, fill, angle)) continue;
        // The soft glows over a backdrop fold into it: one grid of colours, drawn where nothing hides it.
        std::size_t end = i + 1;
        while (end < layers.size() && angle == 0 &&
               (layers[end].shape == engine::PictureShape::Rect || layers[end].shape == engine::PictureShape::Circle))
            ++end;
        // The span starts with the backdrop layer itself. With layers Rect, Circle, Circle, Ring
        // and i = 0, end is 3: the two circles are folded in, i becomes 2, and the loop goes on
        // with the ring.
        AddBackdrop(rect, std::span(layers).subspan(i, end - i), tint);
        i = end - 1;
    }
}

namespace {
// What the plain shader makes of a rectangle or circle layer at a point: its colour and coverage.
float LayerCoverage(const engine::PictureLayer& layer, const engine::Rect& rect, engine::Vector2 point) {
    float w = rect.width * layer.scale.x;
    float h = rect.height * layer.scale.y;
    if (layer.square) w = h = std::min(w, h);
    if (w <= 0 || h <= 0) return 0;
    const float cx = rect.x + rect.width * (0.5F + layer.offset.x), cy = rect.y + rect.height * (0.5F + layer.offset.y);
    // Radius and softness are fractions of half the shorter side, as in AddLayer; the two have to
    // agree for folded glows to keep their size.
    const float unit = std::min(w, h) * 0.5F;
    const float soft = layer.softness * unit;
    const float px = point.x - cx, py = point.y - cy;
    float pixels = 0;
    if (layer.shape == engine::PictureShape::Circle) {
        pixels = std::sqrt(px * px + py * py) - unit;
    } else {
        // Signed distance to a rounded rectangle, negative inside. For 200 x 100 with r = 20 and a
        // point 110 right of the centre, qx is 30 and qy is -30, which gives 30 + 0 - 20 = 10
        // pixels outside.
        const float r = std::min(layer.radius * unit, unit);
        const float qx = std::fabs(px) - w * 0.5F + r, qy = std::fabs(py) - h * 0.5F + r;
        pixels = std::hypot(std::max(qx, 0.0F), std::max(qy, 0.0F)) + std::min(std::max(qx, qy), 0.0F) - r;
    }
    // The fade runs half a pixel plus the blur to either side of the outline, so the divisor is at
    // least 1 even without blur. On the outline itself t is 0.5 and the coverage one half.
    const float edge0 = -0.5F - soft, edge1 = 0.5F + soft;
    const float t = std::clamp((pixels - edge0) / (edge1 - edge0), 0.0F, 1.0F);
    return 1 - t * t * (3 - 2 * t);
}
}  // namespace

void UiBatch::AddBackdrop(const engine::Rect& rect, std::span<const engine::PictureLayer> layers, engine::Color tint) {
    // Cells of about 120 pixels: the glows are wide and soft, so colours between the corners
    // blend as smoothly as the shader would draw them.
    constexpr float kCell = 120;
    // A 1080 x 1920 screen gives 9 x 16 cells. Rounding up keeps cells at 120 pixels or less, and
    // at least one is made.
    const int columns = std::max(1, static_cast<int>(std::ceil(screen_.width / kCell)));
    const int rows = std::max(1, static_cast<int>(std::ceil(screen_.height / kCell)));
    const auto colourAt = [&](engine::Vector2 point) {
        // Starts from the colour AddLayer has just stored, so the loop begins at 1 to skip that
        // layer. An empty span gives the flat colour.
        engine::Color out = clearColor_;
        for (std::size_t i = 1; i < layers.size(); ++i) {
            const engine::Color c = Times(layers[i].color, tint);
            const float a = c.a * LayerCoverage(layers[i], rect, point);
            // Each glow is blended over the result so far, in layer order, and alpha stays 1
            // because the grid is written as opaque.
            out = {c.r * a + out.r * (1 - a), c.g * a + out.g * (1 - a), c.b * a + out.b * (1 - a), 1};
        }
        return out;
    };
    // AddLayer has just set shapes_ back to 0, so all cells share order 0 and the next shape gets
    // 1.
    const auto order = static_cast<float>(shapes_++);  // in front of nothing, behind all that follows
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // Edges are worked out from the cell's index, not by adding up widths, so a cell's
            // right edge is exactly its neighbour's left edge and no gap opens.
            const float x0 = screen_.x + screen_.width * static_cast<float>(column) / static_cast<float>(columns);
            const float x1 = screen_.x + screen_.width * static_cast<float>(column + 1) / static_cast<float>(columns);
            const float y0 = screen_.y + screen_.height * static_cast<float>(row) / static_cast<float>(rows);
            const float y1 = screen_.y + screen_.height * static_cast<float>(row + 1) / static_cast<float>(rows);
            const engine::Vector2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            const engine::Color colours[4] = {colourAt(corners[0]), colourAt(corners[1]), colourAt(corners[2]),
                                              colourAt(corners[3])};
            AddOccluder(corners, colours, order);
        }
    }
}

// Returns true only when the layer became the new backdrop, which the caller then has to draw;
// otherwise the layer has been added, or was too small or clipped away.
bool UiBatch::AddLayer(const engine::Rect& rect, const engine::PictureLayer& layer, engine::Color tint, float fill,
                       float angle) {
    float w = rect.width * layer.scale.x;
    float h = rect.height * layer.scale.y;
    if (layer.square) w = h = std::min(w, h);
    if (w <= 0 || h <= 0) return false;
    const engine::Vector2 c{rect.x + rect.width * (0.5F + layer.offset.x),
                            rect.y + rect.height * (0.5F + layer.offset.y)};
    const float shorter = std::min(w, h) * 0.5F;
    const float soft = layer.softness * shorter;
    // Room around the shape for its blur.
    const float hw = w * 0.5F + soft, hh = h * 0.5F + soft;
    UiVertex style;
    const engine::Color color = Times(layer.color, tint);
    style.r = color.r;
    style.g = color.g;
    style.b = color.b;
    style.a = color.a;
    // The shape's number travels in the vertex as `kind`; Polygon picks the shader from it.
    style.kind = static_cast<float>(layer.shape);
    style.halfWidth = w * 0.5F;
    style.halfHeight = h * 0.5F;
    style.radius = layer.radius * shorter;
    style.thickness = layer.thickness * shorter;
    style.softness = soft;
    // The fill below may narrow clip_ for this layer only, so each later way out has to put this
    // copy back.
    const engine::Rect saved = clip_;
    // The bar is cut by the clip and not made narrower, so its corners keep their form: a 300 wide
    // bar at 0.25 shows its left 75 pixels. The blur's height is added so it isn't cut above and
    // below.
    if (fill < 1) {
        // A bar fills from its left edge.
        clip_ = Intersect(clip_, {rect.x, rect.y - soft, rect.width * fill, rect.height + 2 * soft});
    }
    // An opaque plain rectangle: its inside hides whatever lies behind it (a rim hides nothing).
    const bool opaque = layer.shape == engine::PictureShape::Rect && layer.thickness <= 0 && color.a >= 1 &&
                        soft <= 0 && fill >= 1 && angle == 0;
    if (opaque) {
        const engine::Rect shape{c.x - w * 0.5F, c.y - h * 0.5F, w, h};
        const engine::Rect shown = Intersect(shape, clip_);
        // The test uses the part left after clipping, so a large picture inside a small scroll
        // view doesn't count. A radius rules it out too, as its corners would let earlier shapes
        // show.
        if (style.radius <= 0 && shown.x <= screen_.x && shown.y <= screen_.y &&
            shown.x + shown.width >= screen_.x + screen_.width &&
            shown.y + shown.height >= screen_.y + screen_.height) {
            // A backdrop: it hides all that came before; AddBackdrop draws it.
            vertices_.clear();
            occluders_.clear();
            runs_.clear();
            // Numbering can start again because both lists were just emptied and no earlier order
            // survives.
            shapes_ = 0;
            clearColor_ = color;
            clip_ = saved;
            return true;
        }
        // A rounded rectangle wholly covers a cross of two bands, each inset by the radius one
        // way, and the rectangle inset by (1 - 1/sqrt 2) of the radius; a pixel and a half more
        // keeps the smoothed edge out of them.
        constexpr float kEdge = 1.5F;
        const float r = style.radius;
        // shapes_ isn't advanced here: Polygon takes the same number for the blended copy below.
        // The inside thus hides what came before and its own blended copy, leaving only the
        // smoothed rim to blend.
        const float order = static_cast<float>(shapes_);
        const auto inset = [&](float dx, float dy) {
            return Intersect(engine::Rect{shape.x + dx, shape.y + dy, shape.width - 2 * dx, shape.height - 2 * dy},
                             clip_);
        };
        // For a 200 x 100 shape with r = 20 the three parts measure 157 x 97, 197 x 57 and about
        // 185 x 85. On small shapes a part can come out negative; Intersect makes it empty and
        // AddOccluder drops it.
        AddOccluder(inset(kEdge + r, kEdge), color, order);
        if (r > 0) {
            AddOccluder(inset(kEdge, kEdge + r), color, order);
            AddOccluder(inset(kEdge + r * 0.2929F, kEdge + r * 0.2929F), color, order);
        }
    }
    const float cs = std::cos(angle), sn = std::sin(angle);
    // Turns the points about the layer's centre for the screen, but passes the unturned ones on as
    // local coordinates, so the shape is still described along its own axes. It has room for eight
    // points.
    const auto place = [&](std::span<const engine::Vector2> local) {
        engine::Vector2 corners[8];
        for (std::size_t i = 0; i < local.size(); ++i)
            corners[i] = {c.x + local[i].x * cs - local[i].y * sn, c.y + local[i].x * sn + local[i].y * cs};
        Polygon(std::span(corners, local.size()), local, style);
    };
    const bool round = layer.shape == engine::PictureShape::Circle || layer.shape == engine::PictureShape::Ring ||
                       layer.shape == engine::PictureShape::Disc;
    if (round) {
        // Round shapes fill an octagon around their circle (and its blur and smoothed edge), not
        // the square: a blended pixel that shows nothing still costs its shading.
        const float reach = (shorter + soft + 1) / std::cos(engine::mathf::PI / 8);
        engine::Vector2 local[8];
        for (int k = 0; k < 8; ++k) {
            const float a = engine::mathf::PI / 8 + engine::mathf::PI / 4 * static_cast<float>(k);
            // The clamp keeps the octagon inside the blurred box. With half side 50 and no blur,
            // reach is 51 / 0.924 = 55.2; the first corner falls at (51, 21.1) and is pulled in to
            // (50, 21.1).
            local[k] = {std::clamp(reach * std::cos(a), -hw, hw), std::clamp(reach * std::sin(a), -hh, hh)};
        }
        place(local);
    } else {
        const engine::Vector2 local[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
        place(local);
    }
    clip_ = saved;
    return false;
}

// Measures all lines first, shrinks them by one common factor if asked, then places the block by
// its anchor and adds it line by line.
void UiBatch::AddText(const engine::Rect& rect, std::string_view text, float fontSize, engine::TextAnchor alignment,
                      engine::Color color, bool shrinkToFit, engine::Color outlineColor, float outlineWidth,
                      bool ellipsis) {
    if (font_ == nullptr || fontSize <= 0) return;
    const std::size_t lines = LineCount(text);
    float widest = 0;
    // Counted by lines, not by position: after the last line start is past the end of the text,
    // where substr would throw.
    for (std::size_t start = 0, i = 0; i < lines; ++i) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        widest = std::max(widest, font_->LineWidth(text.substr(start, end - start), fontSize));
        start = end + 1;
    }
    // The widest line sets the factor for all: 400 pixels in a 300 wide rectangle turns size 48
    // into 36. The outline shrinks too, so it keeps its proportion to the letters.
    if (shrinkToFit && rect.width > 0 && widest > rect.width) {
        const float fit = rect.width / widest;
        fontSize *= fit;
        widest *= fit;
        outlineWidth *= fit;
    }
    const float step = (font_->ascent() - font_->descent() + font_->lineGap()) * fontSize;
    const float height = (font_->ascent() - font_->descent()) * fontSize + step * static_cast<float>(lines - 1);
    // The anchors have to be numbered row by row, three to a row: 5 gives column 2 and row 1, the
    // right end of the middle row.
    const auto index = static_cast<int>(alignment);
    const int column = index % 3;
    const int row = index / 3;  // 0 upper, 1 middle, 2 lower
    // Top edge of the whole block, with y upwards. A 40 high block centred in a 100 high rectangle
    // has its top at 70 and its foot at 30.
    const float top = row == 0   ? rect.y + rect.height
                      : row == 1 ? rect.y + (rect.height + height) * 0.5F
                                 : rect.y + height;
    // Distance-field texels per screen pixel: the shader widens its edge by this much.
    const float pixelsPerTexel = fontSize / SdfFont::kBakeSize;
    // The outline width goes from pixels to texels to distance steps, then to the field's 0 to 1
    // range. The cap keeps the threshold at 0.05 or more; at zero the glyph's whole box would
    // fill.
    const float outlineEdge = outlineWidth > 0 && outlineColor.a > 0
                                  ? std::min(0.45F, outlineWidth / pixelsPerTexel * SdfFont::kDistanceScale / 255.0F)
                                  : 0;
    // All outlines go in before any ink, so one letter's outline can't cover its neighbour.
    // Without an outline only the second pass runs.
    for (int pass = outlineEdge > 0 ? 0 : 1; pass < 2; ++pass) {
        float baseline = top - font_->ascent() * fontSize;
        for (std::size_t start = 0, i = 0; i < lines; ++i) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            std::string_view line = text.substr(start, end - start);
            float width = 0;
            // A line too long for its rectangle is cut where an ellipsis still fits after it.
            const std::size_t kept =
                font_->FitWithEllipsis(line, fontSize, ellipsis && rect.width > 0 ? rect.width : -1, width);
            // Has to be read before the next line shortens `line`, after which the two lengths are
            // equal.
            const bool cut = kept < line.size();
            line = line.substr(0, kept);
            const float x = column == 0   ? rect.x
                            : column == 1 ? rect.x + (rect.width - width) * 0.5F
                                          : rect.x + rect.width - width;
            const engine::Color ink = pass == 0 ? outlineColor : color;
            const float edge = pass == 0 ? 0.5F - outlineEdge : 0.5F;
            AddLine(line, x, baseline, fontSize, ink, edge);
            if (cut) {
                // The fitted width includes the ellipsis, so it starts its own advance before the
                // right end.
                const float dots = font_->Find(U'\u2026').advance * fontSize / SdfFont::kBakeSize;
                AddLine("\u2026", x + width - dots, baseline, fontSize, ink, edge);
            }
            baseline -= step;
            start = end + 1;
        }
    }
}

void UiBatch::AddLine(std::string_view line, float x, float baseline, float fontSize, engine::Color color, float edge) {
    const float scale = fontSize / SdfFont::kBakeSize;
    UiVertex style;
    style.r = color.r;
    style.g = color.g;
    style.b = color.b;
    style.a = color.a;
    style.kind = kUiGlyph;
    // Glyphs have no half size, so these two fields carry the scale and the edge threshold
    // instead.
    style.halfWidth = scale;
    style.halfHeight = edge;
    // A glyph's box carries kPadding texels of distance around the ink; only the texels this
    // edge reaches (an outline reaches further), and one and a half more for the smoothing, show.
    const float reach = std::max(0.0F, (SdfFont::kOnEdge - edge * 255.0F) / SdfFont::kDistanceScale);
    const float trim = std::max(0.0F, static_cast<float>(SdfFont::kPadding) - reach - 1.5F);
    // The same trim in texture coordinates. Box and texture are cut by equal amounts, so the ink
    // keeps its size and place.
    const float trimU = trim / static_cast<float>(font_->atlasWidth());
    const float trimV = trim / static_cast<float>(font_->atlasHeight());
    int previous = -1;
    float pen = x;
    // No step in the loop header: DecodeUtf8 moves i past the character it reads.
    for (std::size_t i = 0; i < line.size();) {
        const SdfFont::Glyph& glyph = font_->Find(engine::DecodeUtf8(line, i));
        // Kerning is in units of the font size, while glyph boxes and advances are in baked texels
        // and use `scale`. The first character has no pair, hence the -1.
        if (previous >= 0) pen += font_->Kerning(previous, glyph.index) * fontSize;
        previous = glyph.index;
        // A glyph with nothing left after trimming, such as one with an empty box, adds no quad,
        // but the pen still moves on.
        if (glyph.x1 - glyph.x0 > 2 * trim && glyph.y1 - glyph.y0 > 2 * trim) {
            const float x0 = pen + (glyph.x0 + trim) * scale, x1 = pen + (glyph.x1 - trim) * scale;
            const float y0 = baseline + (glyph.y0 + trim) * scale, y1 = baseline + (glyph.y1 - trim) * scale;
            const float u0 = glyph.u0 + trimU, u1 = glyph.u1 - trimU, v0 = glyph.v0 + trimV, v1 = glyph.v1 - trimV;
            const engine::Vector2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            // v runs against y: the lower corners take v1, the upper ones v0.
            const engine::Vector2 uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
            Quad(corners, uv, style);
        }
        pen += glyph.advance * scale;
    }
}

void UiBatch::AddOccluder(const engine::Rect& inside, engine::Color color, float order) {
    if (inside.width <= 0 || inside.height <= 0) return;
    const float x0 = inside.x, y0 = inside.y, x1 = inside.x + inside.width, y1 = inside.y + inside.height;
    AddOccluder({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, {color, color, color, color}, order);
}

// Splits the four corners into two triangles. Occluders carry no clip, so callers have to pass
// corners already cut to it.
void UiBatch::AddOccluder(const engine::Vector2 (&corners)[4], const engine::Color (&colours)[4], float order) {
    constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
    for (int k : kOrder) {
        UiVertex vertex;
        vertex.x = corners[k].x;
        vertex.y = corners[k].y;
        vertex.r = colours[k].r;
        vertex.g = colours[k].g;
        vertex.b = colours[k].b;
        vertex.a = 1;
        vertex.order = order;
        occluders_.push_back(vertex);
    }
}

// Estimates how many screenfuls of pixels the frame shades, sampling one point per 4 x 4 cell.
// Call it after Build, because the count relies on occluders being front to back. At 1080 x 1920
// there are 129600 cells, and a backdrop alone gives 1.0.
double UiBatch::EstimateShadedScreens(float width, float height) const {
    constexpr float kCell = 4;
    const auto columns = static_cast<int>(std::ceil(width / kCell));
    const auto rows = static_cast<int>(std::ceil(height / kCell));
    if (columns <= 0 || rows <= 0) return 0;
    // The nearest occluder order over each cell whose middle it covers (-1: none).
    std::vector<float> nearest(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), -1);
    // Visits the cells whose middles lie in the triangle, within its clip when it has one.
    const auto cellsOf = [&](const UiVertex* t, bool clipped, auto&& visit) {
        float x0 = std::min({t[0].x, t[1].x, t[2].x}), x1 = std::max({t[0].x, t[1].x, t[2].x});
        float y0 = std::min({t[0].y, t[1].y, t[2].y}), y1 = std::max({t[0].y, t[1].y, t[2].y});
        if (clipped) {
            x0 = std::max(x0, t[0].clipX0);
            x1 = std::min(x1, t[0].clipX1);
            y0 = std::max(y0, t[0].clipY0);
            y1 = std::min(y1, t[0].clipY1);
        }
        const auto side = [&](int a, int b, float px, float py) {
            return (t[b].x - t[a].x) * (py - t[a].y) - (t[b].y - t[a].y) * (px - t[a].x);
        };
        // Picks the cells whose middles lie in the span: x from 5 to 14 gives cells 1 to 3, with
        // middles at 6, 10 and 14. Clamping keeps indices inside the grid for shapes that reach
        // off screen.
        const int c0 = std::max(0, static_cast<int>(std::ceil(x0 / kCell - 0.5F)));
        const int c1 = std::min(columns - 1, static_cast<int>(std::floor(x1 / kCell - 0.5F)));
        const int r0 = std::max(0, static_cast<int>(std::ceil(y0 / kCell - 0.5F)));
        const int r1 = std::min(rows - 1, static_cast<int>(std::floor(y1 / kCell - 0.5F)));
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                const float px = (static_cast<float>(c) + 0.5F) * kCell, py = (static_cast<float>(r) + 0.5F) * kCell;
                // Three values of one sign mean the point is inside. Both signs are accepted
                // below, as the windings differ between the two lists.
                const float s0 = side(0, 1, px, py), s1 = side(1, 2, px, py), s2 = side(2, 0, px, py);
                // Half-open on one side, so that a cell on an edge two triangles share counts once.
                const bool inside = (s0 >= 0 && s1 >= 0 && s2 > 0) || (s0 <= 0 && s1 <= 0 && s2 < 0);
                if (inside)
                    visit(static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) +
                          static_cast<std::size_t>(c));
            }
        }
    };
    double shaded = 0;
    // All occluders go first, because the blended pass needs the finished map of the nearest ones.
    for (std::size_t i = 0; i + 3 <= occluders_.size(); i += 3) {
        cellsOf(&occluders_[i], false, [&](std::size_t cell) {
            if (nearest[cell] < 0) ++shaded;  // front to back: a cell already written is rejected
            nearest[cell] = std::max(nearest[cell], occluders_[i].order);
        });
    }
    for (std::size_t i = 0; i + 3 <= vertices_.size(); i += 3) {
        const float order = vertices_[i].order;
        cellsOf(&vertices_[i], true, [&](std::size_t cell) {
            // Strictly less: a cell holding the shape's own occluder has an equal order and isn't
            // counted again.
            if (nearest[cell] < order) ++shaded;
        });
    }
    return shaded * kCell * kCell / (static_cast<double>(width) * static_cast<double>(height));
}

void UiBatch::Quad(const engine::Vector2 (&corners)[4], const engine::Vector2 (&local)[4], const UiVertex& style) {
    Polygon(corners, local, style);
}

void UiBatch::Polygon(std::span<const engine::Vector2> corners, std::span<const engine::Vector2> local,
                      const UiVertex& style) {
    // Leaves before the runs and the numbering are touched, so a fully clipped shape leaves no
    // empty run and uses no order.
    if (clip_.width <= 0 || clip_.height <= 0 || corners.size() < 3) return;
    // Relies on the order of PictureShape: values up to Ring take the plain shader, later ones the
    // shape shader. Glyphs are tested first, as their kind is no PictureShape.
    const UiShader shader = style.kind == kUiGlyph                                         ? UiShader::Glyph
                            : style.kind <= static_cast<float>(engine::PictureShape::Ring) ? UiShader::Plain
                                                                                           : UiShader::Shape;
    // A fan has two triangles fewer than corners: 6 vertices for a quad, 18 for an octagon.
    const std::size_t count = 3 * (corners.size() - 2);
    // Only the latest run may grow. Joining an older one with the same shader would break the back
    // to front order that blending needs. The start index is taken before any vertex is appended.
    if (runs_.empty() || runs_.back().shader != shader) runs_.push_back({shader, vertices_.size(), 0});
    runs_.back().count += count;
    const auto order = static_cast<float>(shapes_++);
    // A fan from the first corner: the corners go round a convex outline.
    for (std::size_t t = 1; t + 1 < corners.size(); ++t) {
        for (const std::size_t k : {std::size_t{0}, t, t + 1}) {
            UiVertex vertex = style;
            vertex.order = order;
            vertex.x = corners[k].x;
            vertex.y = corners[k].y;
            vertex.u = local[k].x;
            vertex.v = local[k].y;
            // The clip is stored as edges in each vertex, so shapes under different clips can
            // share a run.
            vertex.clipX0 = clip_.x;
            vertex.clipY0 = clip_.y;
            vertex.clipX1 = clip_.x + clip_.width;
            vertex.clipY1 = clip_.y + clip_.height;
            vertices_.push_back(vertex);
        }
    }
}

}  // namespace platform::sdl
