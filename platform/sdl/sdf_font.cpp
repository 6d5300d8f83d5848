/*
 * Bakes a TrueType font into a single distance-field atlas, then answers glyph lookups and line
 * measurements from the result. BakeDefault only chooses a file; Bake loads it, packs the glyphs
 * in rows and fills the lookup table that Find reads. Two units live side by side: glyph quads and
 * advances are in pixels at kBakeSize, while kerning and the vertical metrics are per em of 1, so
 * LineWidth scales them differently.
 */
#include "platform/sdl/sdf_font.h"

#include <stb_truetype.h>

#include <fstream>
#include <iterator>

#include "engine/font_metrics.h"

namespace platform::sdl {

namespace {
// Printable ASCII and the few signs the screens use beyond it.
constexpr std::array<char32_t, 6> kExtraCodepoints{U'\u00d7', U'\u2022', U'\u00b7', U'\u2013', U'\u2014', U'\u2026'};
}  // namespace

// stb_truetype keeps a pointer into bytes inside info, so bytes must stay unchanged for as long as
// info is used. Kerning still reads the font through it after baking.
struct SdfFont::Impl {
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
    float unitScale = 0;  // font units to pixels at an em of 1
};

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
SdfFont::~SdfFont() = default;

std::unique_ptr<SdfFont> SdfFont::BakeDefault(std::string* error) {
    const engine::Font* font = engine::Font::Default();
    if (font == nullptr) {
        if (error != nullptr) *error = "no font for the interface's texts (DejaVuSans.ttf)";
        return nullptr;
    }
    const std::filesystem::path bold = font->Path().parent_path() / "DejaVuSans-Bold.ttf";
    std::error_code ec;
    if (std::filesystem::exists(bold, ec)) {
        // A bold file that fails to bake is passed over without a message; the caller's error then
        // tells only of the default font.
        if (auto baked = Bake(bold, nullptr)) return baked;
    }
    return Bake(font->Path(), error);
}

std::unique_ptr<SdfFont> SdfFont::Bake(const std::filesystem::path& path, std::string* error) {
    // The constructor is private, which make_unique could not reach.
    std::unique_ptr<SdfFont> font(new SdfFont());
    font->impl_ = std::make_unique<Impl>();
    Impl& impl = *font->impl_;
    std::ifstream in(path, std::ios::binary);
    impl.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that cannot be opened leaves bytes empty, and that is tested first so stb_truetype
    // never gets an empty buffer.
    if (impl.bytes.empty() ||
        stbtt_InitFont(&impl.info, impl.bytes.data(), stbtt_GetFontOffsetForIndex(impl.bytes.data(), 0)) == 0) {
        if (error != nullptr) *error = path.string() + ": not a TrueType font";
        return nullptr;
    }
    impl.unitScale = stbtt_ScaleForMappingEmToPixels(&impl.info, 1);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl.info, &ascent, &descent, &gap);
    font->ascent_ = static_cast<float>(ascent) * impl.unitScale;
    font->descent_ = static_cast<float>(descent) * impl.unitScale;
    font->lineGap_ = static_cast<float>(gap) * impl.unitScale;

    std::vector<char32_t> codepoints;
    for (char32_t c = 32; c < 127; ++c) codepoints.push_back(c);
    codepoints.insert(codepoints.end(), kExtraCodepoints.begin(), kExtraCodepoints.end());

    font->atlas_.assign(static_cast<std::size_t>(font->atlasWidth_) * static_cast<std::size_t>(font->atlasHeight_), 0);
    font->ascii_.fill(-1);
    const float bakeScale = stbtt_ScaleForMappingEmToPixels(&impl.info, kBakeSize);
    // Starting at 1 and stepping by w + 1 leaves an empty texel between neighbours, so filtered
    // sampling does not pick up the next glyph.
    int penX = 1, penY = 1, rowHeight = 0;
    for (char32_t codepoint : codepoints) {
        const int index = stbtt_FindGlyphIndex(&impl.info, static_cast<int>(codepoint));
        // Index 0 is the font's missing-glyph shape; skipping it lets Find substitute the
        // fallback. Space is kept regardless, so it is always entry 0 of glyphs_.
        if (index == 0 && codepoint != U' ') continue;
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&impl.info, index, &advance, &bearing);
        Glyph glyph;
        glyph.codepoint = codepoint;
        glyph.index = index;
        glyph.advance = static_cast<float>(advance) * bakeScale;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf =
            stbtt_GetGlyphSDF(&impl.info, bakeScale, index, kPadding, static_cast<unsigned char>(kOnEdge),
                              kDistanceScale, &w, &h, &xoff, &yoff);
        // A glyph without an outline, such as space, yields no bitmap. It keeps a zero-size quad
        // but is still stored for its advance.
        if (sdf != nullptr) {
            // Opens a new row below the tallest glyph of the current one. In the 1024-wide atlas,
            // a 30-texel glyph at penX 1000 would need 1031, so it goes to the next row.
            if (penX + w + 1 > font->atlasWidth_) {
                penX = 1;
                penY += rowHeight + 1;
                rowHeight = 0;
            }
            // A glyph that would run past the bottom is not copied; it keeps its advance and a
            // zero-size quad.
            if (penY + h + 1 <= font->atlasHeight_) {
                for (int row = 0; row < h; ++row) {
                    for (int col = 0; col < w; ++col) {
                        font->atlas_[static_cast<std::size_t>((penY + row) * font->atlasWidth_ + penX + col)] =
                            sdf[row * w + col];
                    }
                }
                const auto aw = static_cast<float>(font->atlasWidth_);
                const auto ah = static_cast<float>(font->atlasHeight_);
                glyph.u0 = static_cast<float>(penX) / aw;
                glyph.v0 = static_cast<float>(penY) / ah;
                glyph.u1 = static_cast<float>(penX + w) / aw;
                glyph.v1 = static_cast<float>(penY + h) / ah;
                glyph.x0 = static_cast<float>(xoff);
                glyph.x1 = static_cast<float>(xoff + w);
                // Turns the bitmap's downward offsets into the quad's upward ones: yoff -40 with h
                // 50 gives y1 = 40 and y0 = -10, so 10 pixels hang below the baseline.
                glyph.y0 = static_cast<float>(-(yoff + h));
                glyph.y1 = static_cast<float>(-yoff);
                penX += w + 1;
                rowHeight = std::max(rowHeight, h);
            }
            stbtt_FreeSDF(sdf, nullptr);
        }
        // The size before push_back is the index this glyph is about to get, so both lookups must
        // be recorded first.
        if (codepoint < 128) font->ascii_[codepoint] = static_cast<int>(font->glyphs_.size());
        if (codepoint == U'?') font->fallback_ = static_cast<int>(font->glyphs_.size());
        font->glyphs_.push_back(glyph);
    }
    if (font->glyphs_.empty()) {
        if (error != nullptr) *error = path.string() + ": holds none of the interface's glyphs";
        return nullptr;
    }
    return font;
}

// ASCII is one table read; other codepoints are searched for in the short glyph list. In a font
// without '?', fallback_ stays 0 and the space stands in. The reference points into glyphs_ and is
// valid as long as the font lives.
const SdfFont::Glyph& SdfFont::Find(char32_t codepoint) const {
    if (codepoint < 128) {
        const int at = ascii_[codepoint];
        return glyphs_[static_cast<std::size_t>(at >= 0 ? at : fallback_)];
    }
    for (std::size_t i = 0; i < glyphs_.size(); ++i) {
        if (glyphs_[i].codepoint == codepoint) return glyphs_[i];
    }
    return glyphs_[static_cast<std::size_t>(fallback_)];
}

float SdfFont::Kerning(int left, int right) const {
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&impl_->info, left, right)) * impl_->unitScale;
}

// Kerning is per em of 1 and is multiplied by fontSize, while advances are at the bake size and
// use scale. At fontSize 24, an advance of 30 adds 15 and a kerning of -0.05 takes off 1.2. The
// first glyph has no left neighbour, so previous starts at -1; an empty line measures 0.
float SdfFont::LineWidth(std::string_view line, float fontSize) const {
    const float scale = fontSize / kBakeSize;
    float width = 0;
    int previous = -1;
    for (std::size_t i = 0; i < line.size();) {
        const Glyph& glyph = Find(engine::DecodeUtf8(line, i));
        if (previous >= 0) width += Kerning(previous, glyph.index) * fontSize;
        width += glyph.advance * scale;
        previous = glyph.index;
    }
    return width;
}

}  // namespace platform::sdl
