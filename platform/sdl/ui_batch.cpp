#include "platform/sdl/ui_batch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/font_metrics.h"
#include "engine/game_object.h"
#include "engine/ui_ad_overlay.h"
#include "engine/ui_image.h"
#include "engine/ui_immediate.h"
#include "engine/ui_scroll_rect.h"

namespace platform::sdl {

namespace {

engine::Rect Intersect(const engine::Rect& a, const engine::Rect& b) {
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width);
    const float y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0F, x1 - x0), std::max(0.0F, y1 - y0)};
}

bool Overlaps(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

engine::Color Times(engine::Color a, engine::Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

constexpr engine::PictureLayer kPlainLayer{};

// How many lines a text holds.
std::size_t LineCount(std::string_view text) {
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

void UiBatch::Build(float width, float height) {
    vertices_.clear();
    const engine::Rect screen{0, 0, width, height};
    for (const auto& object : engine::World::Objects()) {
        if (object->transform().parent() == nullptr) Walk(*object, screen, false);
    }
    clip_ = screen;
    for (const auto* label = engine::ImmediateGui::begin(); label != engine::ImmediateGui::end(); ++label) {
        const engine::Rect rect{label->rect.x, height - label->rect.y - label->rect.height, label->rect.width,
                                label->rect.height};
        AddText(rect, label->view(), label->fontSize, label->alignment, label->color, false, {0, 0, 0, 0.8F}, 3);
    }
    if (engine::FullScreenAdOverlay::shown()) AddAdOverlay(width, height);
}

void UiBatch::AddAdOverlay(float width, float height) {
    // Laid out like the screens, in a 1080 x 1920 frame fitted to the window.
    const float s = std::min(width / 1080.0F, height / 1920.0F);
    const auto box = [&](float x, float y, float w, float h) {  // reference units from the centre
        return engine::Rect{width * 0.5F + (x - w * 0.5F) * s, height * 0.5F + (y - h * 0.5F) * s, w * s, h * s};
    };
    const engine::Color white{1, 1, 1, 1}, muted{0.6F, 0.64F, 0.78F, 1}, none{0, 0, 0, 0};
    AddPicture({0, 0, width, height}, engine::PictureBook::Find("ad_backdrop"), {0.05F, 0.06F, 0.12F, 1}, 1, 0);
    AddPicture(box(-380, 820, 150, 80), engine::PictureBook::Find("button_primary"), white, 1, 0);
    AddText(box(-380, 820, 150, 80), "AD", 48 * s, engine::TextAnchor::MiddleCenter, white, true, none, 0);
    AddPicture(box(0, 120, 420, 420), engine::PictureBook::Find("play_video_icon"), white, 1, 0);
    AddText(box(0, -200, 1000, 120), engine::FullScreenAdOverlay::kind(), 96 * s, engine::TextAnchor::MiddleCenter,
            white, true, none, 0);
    AddText(box(0, -300, 1000, 70), "from the stand-in ad network", 44 * s, engine::TextAnchor::MiddleCenter, muted,
            true, none, 0);
    const int left = static_cast<int>(std::ceil(engine::FullScreenAdOverlay::secondsLeft()));
    const bool closable = engine::FullScreenAdOverlay::closeButtonShown();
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

void UiBatch::Walk(const engine::GameObject& object, const engine::Rect& clip, bool cull) {
    if (!object.activeSelf() || object.IsPendingDestroy()) return;
    const auto* rect = object.GetComponent<engine::RectTransform>();
    engine::Rect childClip = clip;
    bool cullChildren = false;
    if (rect != nullptr) {
        const engine::Rect area = rect->ScreenRect();
        // Entries of a scroll view that lie outside it cost nothing.
        if (cull && !Overlaps(area, clip)) return;
        clip_ = clip;
        AddWidget(object);
        if (const auto* scroll = object.GetComponent<engine::ScrollRect>(); scroll != nullptr && scroll->enabled()) {
            childClip = Intersect(clip, area);
        }
        if (const auto* parent = object.transform().parent(); parent != nullptr) {
            const auto* scroll = parent->gameObject().GetComponent<engine::ScrollRect>();
            cullChildren = scroll != nullptr && scroll->content.Get() == rect;
        }
    }
    for (const engine::Transform* child : object.transform().Children())
        Walk(child->gameObject(), childClip, cullChildren);
}

void UiBatch::AddWidget(const engine::GameObject& object) {
    const auto* rect = object.GetComponent<engine::RectTransform>();
    const engine::Rect area = rect->ScreenRect();
    if (const auto* image = object.GetComponent<engine::Image>();
        image != nullptr && image->enabled() && image->color.a > 0) {
        const engine::Picture* picture = image->sprite.empty() ? nullptr : engine::PictureBook::Find(image->sprite);
        const float angle = object.transform().eulerAngles().z * engine::mathf::Deg2Rad;
        AddPicture(area, picture, image->color, std::clamp(image->fillAmount(), 0.0F, 1.0F), angle);
    }
    if (const auto* text = object.GetComponent<engine::Text>();
        text != nullptr && text->enabled() && !text->text.empty() && text->color.a > 0) {
        const float scale = std::fabs(rect->lossyScale().y);
        AddText(area, text->text, text->fontSize * scale, text->alignment, text->color, text->shrinkToFit,
                text->outlineColor, text->outlineWidth * scale);
    }
}

void UiBatch::AddPicture(const engine::Rect& rect, const engine::Picture* picture, engine::Color tint, float fill,
                         float angle) {
    if (fill <= 0) return;
    if (picture == nullptr) {
        AddLayer(rect, kPlainLayer, tint, fill, angle);
        return;
    }
    for (const engine::PictureLayer& layer : picture->layers) AddLayer(rect, layer, tint, fill, angle);
}

void UiBatch::AddLayer(const engine::Rect& rect, const engine::PictureLayer& layer, engine::Color tint, float fill,
                       float angle) {
    float w = rect.width * layer.scale.x;
    float h = rect.height * layer.scale.y;
    if (layer.square) w = h = std::min(w, h);
    if (w <= 0 || h <= 0) return;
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
    style.kind = static_cast<float>(layer.shape);
    style.halfWidth = w * 0.5F;
    style.halfHeight = h * 0.5F;
    style.radius = layer.radius * shorter;
    style.thickness = layer.thickness * shorter;
    style.softness = soft;
    const engine::Rect saved = clip_;
    if (fill < 1) {
        // A bar fills from its left edge.
        clip_ = Intersect(clip_, {rect.x, rect.y - soft, rect.width * fill, rect.height + 2 * soft});
    }
    const float cs = std::cos(angle), sn = std::sin(angle);
    const engine::Vector2 local[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    engine::Vector2 corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = {c.x + local[i].x * cs - local[i].y * sn, c.y + local[i].x * sn + local[i].y * cs};
    Quad(corners, local, style);
    clip_ = saved;
}

void UiBatch::AddText(const engine::Rect& rect, std::string_view text, float fontSize, engine::TextAnchor alignment,
                      engine::Color color, bool shrinkToFit, engine::Color outlineColor, float outlineWidth) {
    if (font_ == nullptr || fontSize <= 0) return;
    const std::size_t lines = LineCount(text);
    float widest = 0;
    for (std::size_t start = 0, i = 0; i < lines; ++i) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        widest = std::max(widest, font_->LineWidth(text.substr(start, end - start), fontSize));
        start = end + 1;
    }
    if (shrinkToFit && rect.width > 0 && widest > rect.width) {
        const float fit = rect.width / widest;
        fontSize *= fit;
        widest *= fit;
        outlineWidth *= fit;
    }
    const float step = (font_->ascent() - font_->descent() + font_->lineGap()) * fontSize;
    const float height = (font_->ascent() - font_->descent()) * fontSize + step * static_cast<float>(lines - 1);
    const auto index = static_cast<int>(alignment);
    const int column = index % 3;
    const int row = index / 3;  // 0 upper, 1 middle, 2 lower
    const float top = row == 0   ? rect.y + rect.height
                      : row == 1 ? rect.y + (rect.height + height) * 0.5F
                                 : rect.y + height;
    // Distance-field texels per screen pixel: the shader widens its edge by this much.
    const float pixelsPerTexel = fontSize / SdfFont::kBakeSize;
    const float outlineEdge = outlineWidth > 0 && outlineColor.a > 0
                                  ? std::min(0.45F, outlineWidth / pixelsPerTexel * SdfFont::kDistanceScale / 255.0F)
                                  : 0;
    for (int pass = outlineEdge > 0 ? 0 : 1; pass < 2; ++pass) {
        float baseline = top - font_->ascent() * fontSize;
        for (std::size_t start = 0, i = 0; i < lines; ++i) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            const std::string_view line = text.substr(start, end - start);
            const float width = font_->LineWidth(line, fontSize);
            const float x = column == 0   ? rect.x
                            : column == 1 ? rect.x + (rect.width - width) * 0.5F
                                          : rect.x + rect.width - width;
            if (pass == 0) {
                AddLine(line, x, baseline, fontSize, outlineColor, 0.5F - outlineEdge);
            } else {
                AddLine(line, x, baseline, fontSize, color, 0.5F);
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
    style.halfWidth = scale;
    style.halfHeight = edge;
    int previous = -1;
    float pen = x;
    for (std::size_t i = 0; i < line.size();) {
        const SdfFont::Glyph& glyph = font_->Find(engine::DecodeUtf8(line, i));
        if (previous >= 0) pen += font_->Kerning(previous, glyph.index) * fontSize;
        previous = glyph.index;
        if (glyph.x1 > glyph.x0) {
            const float x0 = pen + glyph.x0 * scale, x1 = pen + glyph.x1 * scale;
            const float y0 = baseline + glyph.y0 * scale, y1 = baseline + glyph.y1 * scale;
            const engine::Vector2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            const engine::Vector2 uv[4] = {
                {glyph.u0, glyph.v1}, {glyph.u1, glyph.v1}, {glyph.u1, glyph.v0}, {glyph.u0, glyph.v0}};
            Quad(corners, uv, style);
        }
        pen += glyph.advance * scale;
    }
}

void UiBatch::Quad(const engine::Vector2 (&corners)[4], const engine::Vector2 (&local)[4], const UiVertex& style) {
    if (clip_.width <= 0 || clip_.height <= 0) return;
    constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
    for (int k : kOrder) {
        UiVertex vertex = style;
        vertex.x = corners[k].x;
        vertex.y = corners[k].y;
        vertex.u = local[k].x;
        vertex.v = local[k].y;
        vertex.clipX0 = clip_.x;
        vertex.clipY0 = clip_.y;
        vertex.clipX1 = clip_.x + clip_.width;
        vertex.clipY1 = clip_.y + clip_.height;
        vertices_.push_back(vertex);
    }
}

}  // namespace platform::sdl
