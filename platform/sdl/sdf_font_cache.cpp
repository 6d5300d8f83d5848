/*
 * Turns a baked atlas into one byte string and back. The writer puts down a header line, the key
 * with its length, sizes, metrics, glyph records and raw texels; the reader takes the same fields
 * in the same order through Reader, which checks the remaining length before it reads. A value
 * that fails a check throws SdfCacheError, so the caller gets a complete cache or none. A change
 * to the field order or types has to be made in both functions.
 */
#include "platform/sdl/sdf_font_cache.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform::sdl {

namespace {
// Has to change with the byte layout: the whole file is parsed before Bake compares keys, so a new
// kBakeFormat alone does not stop old fields from being misread.
constexpr std::string_view kMagic = "STARHOP-SDF-ATLAS 1\n";
constexpr int kLargestSide = 8192;
constexpr std::uint32_t kMostGlyphs = 1 << 16;
constexpr std::size_t kKeyLimit = 4096;

// Writes the machine's own byte order; callers cast integers to fixed-width types so that the
// field sizes are settled.
template <typename T>
void Put(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

class Reader {
public:
    Reader(std::string_view bytes, std::string_view source) : bytes_(bytes), source_(source) {}
    template <typename T>
    T Get(const char* what) {
        if (bytes_.size() - at_ < sizeof(T)) Fail(std::string("ends inside ") + what);
        T value;
        std::memcpy(&value, bytes_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return value;
    }
    float Finite(const char* what) {
        const auto value = Get<float>(what);
        if (!std::isfinite(value) || std::abs(value) > 1e6F) Fail(std::string(what) + " is no sane number");
        return value;
    }
    std::string_view Take(std::size_t count, const char* what) {
        // at_ never passes the end, so this subtraction cannot wrap, while at_ + count could
        // overflow.
        if (bytes_.size() - at_ < count) Fail(std::string("ends inside ") + what);
        const std::string_view taken = bytes_.substr(at_, count);
        at_ += count;
        return taken;
    }
    [[nodiscard]] bool AtEnd() const { return at_ == bytes_.size(); }
    // at_ is where the next read would start: a cut-off field reports its first byte, a bad value
    // the byte after it.
    [[noreturn]] void Fail(const std::string& what) const {
        throw SdfCacheError(std::string(source_) + ": " + what + " (at byte " + std::to_string(at_) + ")");
    }

private:
    std::string_view bytes_;
    std::string_view source_;
    std::size_t at_ = 0;
};
}  // namespace

std::string WriteSdfAtlasCache(const SdfAtlasCache& cache) {
    std::string out(kMagic);
    Put(out, static_cast<std::uint32_t>(cache.key.size()));
    out += cache.key;
    Put(out, static_cast<std::int32_t>(cache.width));
    Put(out, static_cast<std::int32_t>(cache.height));
    Put(out, cache.ascent);
    Put(out, cache.descent);
    Put(out, cache.lineGap);
    Put(out, static_cast<std::uint32_t>(cache.glyphs.size()));
    // A record takes 44 bytes: code point, nine floats and index, 4 bytes each.
    for (const SdfFont::Glyph& glyph : cache.glyphs) {
        Put(out, static_cast<std::uint32_t>(glyph.codepoint));
        for (const float value :
             {glyph.u0, glyph.v0, glyph.u1, glyph.v1, glyph.x0, glyph.y0, glyph.x1, glyph.y1, glyph.advance}) {
            Put(out, value);
        }
        Put(out, static_cast<std::int32_t>(glyph.index));
    }
    // No length is written; the reader works it out as width x height, so the atlas must hold
    // exactly that many texels.
    out.append(reinterpret_cast<const char*>(cache.atlas.data()), cache.atlas.size());
    return out;
}

SdfAtlasCache ReadSdfAtlasCache(std::string_view bytes, std::string_view source) {
    Reader in(bytes, source);
    // The min makes a file shorter than the header fail as a wrong header, not a truncated one.
    if (in.Take(std::min(bytes.size(), kMagic.size()), "the header") != kMagic) in.Fail("is no Starhop atlas cache");
    SdfAtlasCache cache;
    const auto keySize = in.Get<std::uint32_t>("the key's length");
    if (keySize > kKeyLimit) in.Fail("its key is too long");
    cache.key = std::string(in.Take(keySize, "the key"));
    cache.width = in.Get<std::int32_t>("the atlas width");
    cache.height = in.Get<std::int32_t>("the atlas height");
    // Checked before the sides are multiplied, which caps the atlas at 8192 x 8192 = 67108864
    // texels and keeps a negative side from becoming a huge size_t.
    if (cache.width <= 0 || cache.height <= 0 || cache.width > kLargestSide || cache.height > kLargestSide) {
        in.Fail("the atlas size " + std::to_string(cache.width) + "x" + std::to_string(cache.height) +
                " is out of range");
    }
    cache.ascent = in.Finite("the ascent");
    cache.descent = in.Finite("the descent");
    cache.lineGap = in.Finite("the line gap");
    const auto count = in.Get<std::uint32_t>("the glyph count");
    // Checked before the resize, so a damaged count cannot ask for billions of glyphs.
    if (count == 0 || count > kMostGlyphs) in.Fail("the glyph count " + std::to_string(count) + " is out of range");
    cache.glyphs.resize(count);
    for (SdfFont::Glyph& glyph : cache.glyphs) {
        const auto codepoint = in.Get<std::uint32_t>("a glyph's code point");
        if (codepoint > 0x10FFFF) in.Fail("a glyph's code point is no Unicode");
        glyph.codepoint = static_cast<char32_t>(codepoint);
        for (float* value : {&glyph.u0, &glyph.v0, &glyph.u1, &glyph.v1}) {
            *value = in.Finite("a glyph's atlas place");
            if (*value < 0 || *value > 1) in.Fail("a glyph lies outside the atlas");
        }
        for (float* value : {&glyph.x0, &glyph.y0, &glyph.x1, &glyph.y1, &glyph.advance})
            *value = in.Finite("a glyph's metrics");
        glyph.index = in.Get<std::int32_t>("a glyph's index");
        // Negative indices mark fallback-font glyphs, which Bake does not put in a cache.
        if (glyph.index < 0) in.Fail("a glyph's index is negative");
    }
    const std::size_t texels = static_cast<std::size_t>(cache.width) * static_cast<std::size_t>(cache.height);
    const std::string_view atlas = in.Take(texels, "the atlas");
    cache.atlas.assign(atlas.begin(), atlas.end());
    if (!in.AtEnd()) in.Fail("has bytes after the atlas");
    return cache;
}

}  // namespace platform::sdl
