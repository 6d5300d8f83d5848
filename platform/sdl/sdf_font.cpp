/*
 * Turns a TrueType font into a packed distance-field atlas with a glyph list, and measures text
 * with them. Bake loads the font, then takes glyphs and texels from a cache whose key matches or
 * runs BakeGlyph over BakedCodepoints, and finally builds the lookup tables. Find serves later
 * requests and may itself call BakeGlyph and Index, so const methods change the glyph list, atlas
 * and pen; threads sharing a font need a lock around Find and the width methods. Impl keeps the
 * font bytes because kerning and late baking read them after Bake returns.
 */
#include "platform/sdl/sdf_font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/files.h"
#include "engine/font_metrics.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/xdg_folders.h"
#include "platform/sdl/sdf_font_cache.h"

namespace platform::sdl {

namespace {
// The signs the screens use beyond the scripts' blocks.
constexpr std::array<char32_t, 6> kExtraCodepoints{U'\u00d7', U'\u2022', U'\u00b7', U'\u2013', U'\u2014', U'\u2026'};
// Baked up front (and cached): ASCII and Latin-1 Supplement. Latin Extended-A, Greek and
// Cyrillic come from the same font when first met, like any other character it holds; baking
// all of them at start would cost a first launch about a third of a second.
constexpr std::array<std::pair<char32_t, char32_t>, 2> kBlocks{{{0x20, 0x7E}, {0xA0, 0xFF}}};
// Bumped whenever what a bake produces changes, so older caches are baked anew.
constexpr int kBakeFormat = 1;
constexpr const char* kFallbackFont = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

// The stbtt_fontinfo keeps a raw pointer into bytes, so that buffer must stay unchanged while info
// is in use, and a copied LoadedFont would still point at the original's buffer.
struct LoadedFont {
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
    float bakeScale = 0;
    [[nodiscard]] bool Load(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (bytes.empty() || stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0)) == 0)
            return false;
        // Scaled by the em, so sizes here are pixels per em: in a font of 2048 units per em, an
        // advance of 1024 units becomes 24 pixels.
        bakeScale = stbtt_ScaleForMappingEmToPixels(&info, SdfFont::kBakeSize);
        return true;
    }
};

// Lists the inputs of the up-front bake, so a replaced font file, a changed block or another
// padding gives another key. kOnEdge is not in it, so changing that calls for a new kBakeFormat.
// The fallback font is left out because its glyphs are baked after the cache is written.
std::string CacheKey(const std::filesystem::path& font, int width, int height) {
    std::error_code error;
    const auto size = std::filesystem::file_size(font, error);
    // A 128-bit count in some C++ libraries (the browser build's); the nanoseconds fit 64 bits.
    const auto time = static_cast<long long>(std::filesystem::last_write_time(font, error).time_since_epoch().count());
    std::string key = "font=" + font.string() + ";size=" + std::to_string(size) + ";time=" + std::to_string(time) +
                      ";format=" + std::to_string(kBakeFormat) + ";bake=" + std::to_string(SdfFont::kBakeSize) +
                      ";padding=" + std::to_string(SdfFont::kPadding) + ";atlas=" + std::to_string(width) + "x" +
                      std::to_string(height) + ";glyphs=";
    for (const auto& [first, last] : kBlocks) key += std::to_string(first) + "-" + std::to_string(last) + ",";
    for (const char32_t extra : kExtraCodepoints) key += std::to_string(extra) + ",";
    return key;
}

// A file name from the key: FNV-1a, enough to tell fonts apart (the key inside decides).
std::string CacheName(const std::string& key) {
    std::uint64_t hash = 1469598103934665603ULL;
    for (const char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name = "sdf-atlas-";
    // Four bits at a time from shift 60 down to 0 give 16 digits, leading zeros kept.
    for (int shift = 60; shift >= 0; shift -= 4) name += kHex[(hash >> shift) & 0xF];
    return name + ".bin";
}
}  // namespace

struct SdfFont::Impl {
    LoadedFont main;
    LoadedFont fallback;
    bool hasFallback = false;
    float unitScale = 0;  // font units to pixels at an em of 1
};

// Defined here, where Impl is complete: unique_ptr must see the whole type to delete it.
SdfFont::~SdfFont() = default;

// Block ends are inclusive, so the list has 95 + 96 + 6 = 197 entries.
std::vector<char32_t> SdfFont::BakedCodepoints() {
    std::vector<char32_t> codepoints;
    for (const auto& [first, last] : kBlocks) {
        for (char32_t c = first; c <= last; ++c) codepoints.push_back(c);
    }
    codepoints.insert(codepoints.end(), kExtraCodepoints.begin(), kExtraCodepoints.end());
    return codepoints;
}

std::filesystem::path SdfFont::DefaultFallbackFont() {
    return engine::FileExists(kFallbackFont) ? std::filesystem::path(kFallbackFont) : std::filesystem::path();
}

std::unique_ptr<SdfFont> SdfFont::BakeDefault(std::string* error) {
    const engine::Font* font = engine::Font::Default();
    if (font == nullptr) {
        if (error != nullptr) *error = "no font for the interface's texts (DejaVuSans.ttf)";
        return nullptr;
    }
    const std::filesystem::path folder = engine::CacheDir();
    // An empty folder stays empty instead of becoming a relative "font-cache"; Bake takes that as
    // no caching.
    const std::filesystem::path cache = folder.empty() ? std::filesystem::path() : folder / "font-cache";
    const std::filesystem::path bold = font->Path().parent_path() / "DejaVuSans-Bold.ttf";
    std::error_code ec;
    if (std::filesystem::exists(bold, ec)) {
        // Gets no error pointer, so a bold face that fails leaves the caller's string alone and
        // the regular face is tried next.
        if (auto baked = Bake(bold, nullptr, cache, DefaultFallbackFont())) return baked;
    }
    return Bake(font->Path(), error, cache, DefaultFallbackFont());
}

// Packs glyphs in rows: the pen moves right by the glyph's width plus one blank texel, and a new
// row starts below the tallest glyph of the last. The entry is added after its texels are stored,
// so a failed call leaves glyphs_ as it was.
bool SdfFont::BakeGlyph(char32_t codepoint, bool fromFallback) const {
    const LoadedFont& source = fromFallback ? impl_->fallback : impl_->main;
    const int index = stbtt_FindGlyphIndex(&source.info, static_cast<int>(codepoint));
    // Index 0 means the font lacks the character; the space is let through so that it gets an
    // entry and an advance.
    if (index == 0 && codepoint != U' ') return false;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&source.info, index, &advance, &bearing);
    Glyph glyph;
    glyph.codepoint = codepoint;
    // Another font's glyphs carry negative indices: no kerning reaches across fonts.
    glyph.index = fromFallback ? -2 - index : index;
    glyph.advance = static_cast<float>(advance) * source.bakeScale;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(&source.info, source.bakeScale, index, kPadding,
                                           static_cast<unsigned char>(kOnEdge), kDistanceScale, &w, &h, &xoff, &yoff);
    // No bitmap means a glyph without an outline: it keeps an empty rectangle and still moves the
    // pen by its advance.
    if (sdf != nullptr) {
        // With the pen at 2000 in a 2048 wide atlas, a glyph 47 wide still fits (2000 + 47 + 1 =
        // 2048), while one 48 wide starts a new row.
        if (penX_ + w + 1 > atlasWidth_) {
            penX_ = 1;
            penY_ += rowHeight_ + 1;
            rowHeight_ = 0;
        }
        const bool room = penY_ + h + 1 <= atlasHeight_;
        if (room) {
            for (int row = 0; row < h; ++row) {
                std::copy_n(sdf + row * w, w,
                            atlas_.begin() + static_cast<std::ptrdiff_t>((penY_ + row) * atlasWidth_ + penX_));
            }
            const auto aw = static_cast<float>(atlasWidth_);
            const auto ah = static_cast<float>(atlasHeight_);
            glyph.u0 = static_cast<float>(penX_) / aw;
            glyph.v0 = static_cast<float>(penY_) / ah;
            glyph.u1 = static_cast<float>(penX_ + w) / aw;
            glyph.v1 = static_cast<float>(penY_ + h) / ah;
            glyph.x0 = static_cast<float>(xoff);
            glyph.x1 = static_cast<float>(xoff + w);
            // yoff runs down from the baseline, so the signs flip: yoff -36 with h 40 gives y1 =
            // 36 above the baseline and y0 = -4 below it.
            glyph.y0 = static_cast<float>(-(yoff + h));
            glyph.y1 = static_cast<float>(-yoff);
            penX_ += w + 1;
            rowHeight_ = std::max(rowHeight_, h);
        }
        stbtt_FreeSDF(sdf, nullptr);
        if (!room) return false;
    }
    glyphs_.push_back(glyph);
    return true;
}

// Has to run after glyphs_ grows, or Find would miss the new glyph and bake it again. Pairs sort
// by code point and then by position, so a repeated code point resolves to the glyph baked first.
void SdfFont::Index() const {
    byCodepoint_.clear();
    for (std::size_t i = 0; i < glyphs_.size(); ++i) {
        if (glyphs_[i].codepoint >= 128) byCodepoint_.emplace_back(glyphs_[i].codepoint, static_cast<int>(i));
    }
    std::sort(byCodepoint_.begin(), byCodepoint_.end());
}

std::unique_ptr<SdfFont> SdfFont::Bake(const std::filesystem::path& path, std::string* error,
                                       const std::filesystem::path& cacheFolder,
                                       const std::filesystem::path& fallback) {
    std::unique_ptr<SdfFont> font(new SdfFont());
    font->impl_ = std::make_unique<Impl>();
    Impl& impl = *font->impl_;
    if (!impl.main.Load(path)) {
        if (error != nullptr) *error = path.string() + ": not a TrueType font";
        return nullptr;
    }
    // A fallback font that fails to load is left out without an error.
    impl.hasFallback = !fallback.empty() && impl.fallback.Load(fallback);
    impl.unitScale = stbtt_ScaleForMappingEmToPixels(&impl.main.info, 1);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl.main.info, &ascent, &descent, &gap);
    font->ascent_ = static_cast<float>(ascent) * impl.unitScale;
    font->descent_ = static_cast<float>(descent) * impl.unitScale;
    font->lineGap_ = static_cast<float>(gap) * impl.unitScale;
    // 0 would name the first glyph, so codes without a glyph need -1 for Find to turn to
    // fallback_.
    font->ascii_.fill(-1);

    const std::string key = CacheKey(path, font->atlasWidth_, font->atlasHeight_);
    const std::filesystem::path cacheFile = cacheFolder.empty() ? cacheFolder : cacheFolder / CacheName(key);
    std::string bytes;
    if (!cacheFile.empty() && engine::FileExists(cacheFile) && engine::ReadFile(cacheFile, bytes)) {
        try {
            SdfAtlasCache cache = ReadSdfAtlasCache(bytes, cacheFile.string());
            // The stored key decides, since two keys could hash to the same file name; on a
            // mismatch the new bake replaces the file.
            if (cache.key == key && cache.width == font->atlasWidth_ && cache.height == font->atlasHeight_) {
                font->glyphs_ = std::move(cache.glyphs);
                font->atlas_ = std::move(cache.atlas);
                font->fromCache_ = true;
            }
        } catch (const SdfCacheError& damaged) {
            engine::LogWarning(std::string("font: ") + damaged.what() + "; baking the atlas anew");
        }
    }
    if (font->fromCache_) {
        // Glyphs met later go below the cached rows.
        float bottom = 0;
        for (const Glyph& glyph : font->glyphs_) bottom = std::max(bottom, glyph.v1);
        // If the lowest cached glyph ends at row 300, v1 is 300 / 2048 and the pen goes to 302,
        // clear of its texels.
        font->penY_ = static_cast<int>(bottom * static_cast<float>(font->atlasHeight_)) + 2;
    } else {
        font->atlas_.assign(static_cast<std::size_t>(font->atlasWidth_) * static_cast<std::size_t>(font->atlasHeight_),
                            0);
        // Characters the main font lacks are passed over, not sought in the fallback font, so
        // cached glyph indices stay non-negative, as ReadSdfAtlasCache demands.
        for (const char32_t codepoint : BakedCodepoints()) (void)font->BakeGlyph(codepoint, false);
        if (font->glyphs_.empty()) {
            if (error != nullptr) *error = path.string() + ": holds none of the interface's glyphs";
            return nullptr;
        }
        if (!cacheFile.empty()) {
            SdfAtlasCache cache{key,           font->atlasWidth_, font->atlasHeight_,
                                font->ascent_, font->descent_,    font->lineGap_,
                                font->glyphs_, font->atlas_};
            std::string written;
            // Failing to write the cache costs a warning, not the font.
            if (!engine::CreateDirectories(cacheFolder, &written) ||
                !engine::WriteFileAtomic(cacheFile, WriteSdfAtlasCache(cache), &written)) {
                engine::LogWarning("font: the baked atlas is not cached (" + written + ")");
            }
        }
    }
    // Needed after both paths, since the cache stores no lookup tables. Without a '?' in the font,
    // fallback_ stays 0 and the first glyph stands in.
    for (std::size_t i = 0; i < font->glyphs_.size(); ++i) {
        const char32_t codepoint = font->glyphs_[i].codepoint;
        if (codepoint < 128) font->ascii_[codepoint] = static_cast<int>(i);
        if (codepoint == U'?') font->fallback_ = static_cast<int>(i);
    }
    font->Index();
    return font;
}

// Tries the ASCII table or the sorted list, then the known misses, and bakes as a last resort. The
// result points into glyphs_, which a later baking call may reallocate, so copy what is needed
// before calling Find again.
const SdfFont::Glyph& SdfFont::Find(char32_t codepoint) const {
    if (codepoint < 128) {
        const int at = ascii_[codepoint];
        return glyphs_[static_cast<std::size_t>(at >= 0 ? at : fallback_)];
    }
    const auto lower = [](const std::pair<char32_t, int>& entry, char32_t c) { return entry.first < c; };
    auto found = std::lower_bound(byCodepoint_.begin(), byCodepoint_.end(), codepoint, lower);
    if (found != byCodepoint_.end() && found->first == codepoint)
        return glyphs_[static_cast<std::size_t>(found->second)];
    if (std::binary_search(missing_.begin(), missing_.end(), codepoint))
        return glyphs_[static_cast<std::size_t>(fallback_)];
    // First met: from the main font (a sign outside the baked blocks), else the fallback font.
    if (BakeGlyph(codepoint, false) || (impl_->hasFallback && BakeGlyph(codepoint, true))) {
        ++atlasVersion_;
        Index();
        return glyphs_.back();
    }
    // Also remembers characters the atlas had no room for, so repeated drawing does not retry the
    // bake. Inserting at upper_bound keeps the order binary_search needs.
    missing_.insert(std::upper_bound(missing_.begin(), missing_.end(), codepoint), codepoint);
    return glyphs_[static_cast<std::size_t>(fallback_)];
}

float SdfFont::Kerning(int left, int right) const {
    // Fallback glyphs carry -2 - index, so glyph 5 arrives as -7 and gets no kerning from the main
    // font's tables.
    if (left < 0 || right < 0) return 0;
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&impl_->main.info, left, right)) * impl_->unitScale;
}

float SdfFont::LineWidth(std::string_view line, float fontSize) const {
    float taken = 0;
    (void)FitWithEllipsis(line, fontSize, -1, taken);
    return taken;
}

// Walks the whole line while noting the last place where an ellipsis would still fit. With width
// 100, an ellipsis of 12 and pen stops at 30, 60, 90 and 120, it returns the bytes of two
// characters and a width of 72; had the line ended at 90, it would fit whole. If no character
// fits, it returns 0 and the ellipsis width. A negative width just measures.
std::size_t SdfFont::FitWithEllipsis(std::string_view line, float fontSize, float width, float& taken) const {
    const float scale = fontSize / kBakeSize;
    const float ellipsis = Find(U'\u2026').advance * scale;
    float pen = 0;
    int previous = -1;
    std::size_t fits = 0;  // bytes that fit with an ellipsis after them
    float fitsWidth = ellipsis;
    // DecodeUtf8 has to move i past the character it reads, as the loop has no step of its own;
    // fits thus lands between characters.
    for (std::size_t i = 0; i < line.size();) {
        const Glyph& glyph = Find(engine::DecodeUtf8(line, i));
        if (previous >= 0) pen += Kerning(previous, glyph.index) * fontSize;
        pen += glyph.advance * scale;
        // Keeps the index rather than the glyph, whose reference the next Find may invalidate.
        previous = glyph.index;
        if (width >= 0 && pen + ellipsis <= width) {
            fits = i;
            fitsWidth = pen + ellipsis;
        }
    }
    if (width < 0 || pen <= width) {
        taken = pen;
        return line.size();
    }
    taken = fitsWidth;
    return fits;
}

}  // namespace platform::sdl
