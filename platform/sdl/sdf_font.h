#pragma once
// Glyphs as signed distance fields, baked from a TrueType font with stb_truetype: one
// single-channel atlas whose texels hold 0.5 on a glyph's edge and rise inside it, so text drawn
// from it stays sharp at any size and can carry an outline. Measures and lays out lines with the
// same advances and kerning the atlas was baked with.
//
// The atlas starts with ASCII and Latin-1 from the main font, cached baked in the data folder;
// any other character (Latin Extended-A, Greek, Cyrillic from the main font, other scripts from
// a fallback font: DroidSansFallbackFull from fonts-droid-fallback, under the Apache License
// 2.0, when installed) is baked on demand into the atlas's free room the first time it is met,
// and `atlasVersion` moves on so the renderer uploads it again.
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sdl {

class SdfFont {
public:
    struct Glyph {
        char32_t codepoint = 0;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas texture coordinates, v down
        // Quad relative to the pen on the baseline, in pixels at the bake size (y up).
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        float advance = 0;
        int index = 0;  // the font's glyph index, for kerning
    };

    static constexpr float kBakeSize = 48;  // pixels per em the atlas was baked at
    static constexpr int kPadding = 6;      // texels of distance around each glyph
    static constexpr float kOnEdge = 128;
    static constexpr float kDistanceScale = kOnEdge / kPadding;  // texel value per pixel of distance

    // Nullptr with `error` when the file cannot be read or holds no font. With `cacheFolder`,
    // the baked atlas is read from there when it was baked from the same font and glyph set,
    // and written there otherwise. `fallback`: the font of other scripts (none when empty).
    [[nodiscard]] static std::unique_ptr<SdfFont> Bake(const std::filesystem::path& path, std::string* error,
                                                       const std::filesystem::path& cacheFolder = {},
                                                       const std::filesystem::path& fallback = {});
    // The bold face beside the engine's default font when there is one, else the default font.
    [[nodiscard]] static std::unique_ptr<SdfFont> BakeDefault(std::string* error);
    ~SdfFont();
    SdfFont(const SdfFont&) = delete;
    SdfFont& operator=(const SdfFont&) = delete;

    [[nodiscard]] int atlasWidth() const { return atlasWidth_; }
    [[nodiscard]] int atlasHeight() const { return atlasHeight_; }
    [[nodiscard]] const std::vector<unsigned char>& atlas() const { return atlas_; }
    // Ascent and descent (negative) in pixels per em of 1.
    [[nodiscard]] float ascent() const { return ascent_; }
    [[nodiscard]] float descent() const { return descent_; }
    [[nodiscard]] float lineGap() const { return lineGap_; }

    // Changes whenever glyphs are baked into the atlas after it was made.
    [[nodiscard]] int atlasVersion() const { return atlasVersion_; }
    [[nodiscard]] bool fromCache() const { return fromCache_; }

    // The glyph of `codepoint`, or the one drawn in its place ('?'). Allocates nothing but the
    // first time a character of another script is met, which is baked then.
    [[nodiscard]] const Glyph& Find(char32_t codepoint) const;
    // Kerning between two glyph indices, in pixels per em of 1 (none across fonts).
    [[nodiscard]] float Kerning(int left, int right) const;
    // Width of one line (no "\n") at `fontSize` pixels per em.
    [[nodiscard]] float LineWidth(std::string_view line, float fontSize) const;
    // How many bytes of `line` fit in `width` with an ellipsis after them, and the width taken
    // with the ellipsis; the whole line (and its width) when it fits as it is.
    [[nodiscard]] std::size_t FitWithEllipsis(std::string_view line, float fontSize, float width, float& taken) const;

    // The code points the atlas is baked with.
    [[nodiscard]] static std::vector<char32_t> BakedCodepoints();
    [[nodiscard]] static std::filesystem::path DefaultFallbackFont();

private:
    SdfFont() = default;
    struct Impl;
    // Bakes one glyph into the atlas at the pen; false when the font lacks it or there is no room.
    bool BakeGlyph(char32_t codepoint, bool fromFallback) const;
    void Index() const;

    std::unique_ptr<Impl> impl_;
    // Mutable: a character of another script met while drawing is baked then.
    mutable std::vector<Glyph> glyphs_;
    mutable std::vector<std::pair<char32_t, int>> byCodepoint_;  // sorted, beyond ASCII
    mutable std::vector<char32_t> missing_;                      // sorted: in neither font
    std::array<int, 128> ascii_{};                               // index into glyphs_ per ASCII code, -1 when missing
    int fallback_ = 0;
    mutable std::vector<unsigned char> atlas_;
    int atlasWidth_ = 2048, atlasHeight_ = 2048;
    mutable int penX_ = 1, penY_ = 1, rowHeight_ = 0;
    mutable int atlasVersion_ = 0;
    bool fromCache_ = false;
    float ascent_ = 0.8F, descent_ = -0.2F, lineGap_ = 0;
};

}  // namespace platform::sdl
