#pragma once
// Glyphs as signed distance fields, baked once from a TrueType font with stb_truetype: one
// single-channel atlas whose texels hold 0.5 on a glyph's edge and rise inside it, so text drawn
// from it stays sharp at any size and can carry an outline. Measures and lays out lines with the
// same advances and kerning the atlas was baked with.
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

    // Nullptr with `error` when the file cannot be read or holds no font.
    [[nodiscard]] static std::unique_ptr<SdfFont> Bake(const std::filesystem::path& path, std::string* error);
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

    // The glyph of `codepoint`, or the one drawn in its place ('?'). Allocates nothing.
    [[nodiscard]] const Glyph& Find(char32_t codepoint) const;
    // Kerning between two glyph indices, in pixels per em of 1.
    [[nodiscard]] float Kerning(int left, int right) const;
    // Width of one line (no "\n") at `fontSize` pixels per em.
    [[nodiscard]] float LineWidth(std::string_view line, float fontSize) const;

private:
    SdfFont() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<Glyph> glyphs_;
    std::array<int, 128> ascii_{};  // index into glyphs_ per ASCII code, -1 when missing
    int fallback_ = 0;
    std::vector<unsigned char> atlas_;
    int atlasWidth_ = 1024, atlasHeight_ = 512;
    float ascent_ = 0.8F, descent_ = -0.2F, lineGap_ = 0;
};

}  // namespace platform::sdl
