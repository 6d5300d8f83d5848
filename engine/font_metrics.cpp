/*
 * Measures text by adding up glyph advances and kerning that stb_truetype reads from a font file.
 * Load reads the whole file, checks its table directory, initialises stb_truetype and caches the
 * ASCII glyph indices; PreferredWidth then walks the text through DecodeUtf8 and looks other
 * characters up as they come. Sums stay in the font's own units and are scaled to pixels once at
 * the end.
 */
#include "engine/font_metrics.h"

#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <system_error>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/paths.h"

namespace engine {

// info keeps a pointer into data, so the bytes must neither move nor change while the font lives.
// Holding both in one heap object lets the Font take them over by moving only the unique_ptr.
struct Font::Impl {
    std::string data;
    stbtt_fontinfo info{};
    int ascent = 0;
    int descent = 0;
    int lineGap = 0;
    std::array<int, 128> asciiGlyphs{};  // glyph index of each ASCII character, looked up once
};

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// stb_truetype trusts the table directory; check that every table lies inside the file first.
bool TablesInsideFile(std::string_view data) {
    const auto u16 = [&](std::size_t at) {
        return (static_cast<std::uint32_t>(static_cast<unsigned char>(data[at])) << 8) |
               static_cast<unsigned char>(data[at + 1]);
    };
    const auto u32 = [&](std::size_t at) { return (u16(at) << 16) | u16(at + 2); };
    if (data.size() < 12) return false;
    const std::size_t tables = u16(4);
    // The header takes 12 bytes and each table record 16, so 10 tables need a file of at least 172
    // bytes before their records can be read.
    if (tables == 0 || 12 + 16 * tables > data.size()) return false;
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = 12 + 16 * i;
        // Both values are 32-bit, so their sum in 64 bits cannot wrap round and slip under the
        // file size.
        const std::uint64_t offset = u32(record + 8);
        const std::uint64_t length = u32(record + 12);
        if (offset + length > data.size()) return false;
    }
    return true;
}

}  // namespace

// index must be below text.size(). The bytes E2 82 AC show the path: the lead gives length 3 and
// value 2, the second byte makes (2 << 6) | 2 = 130 and the third (130 << 6) | 44 = 8364, which is
// U+20AC.
char32_t DecodeUtf8(std::string_view text, std::size_t& index) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(index);
    if (lead < 0x80) {
        ++index;
        return lead;
    }
    int length = 0;
    char32_t codepoint = 0;
    // The smallest value that needs the sequence's length; C0 80 decodes to 0, below 0x80, and is
    // refused.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, codepoint = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codepoint = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codepoint = lead & 0x07, minimum = 0x10000;
    } else {
        // A stray continuation byte or an invalid lead; the index still moves, so a caller's loop
        // ends.
        ++index;
        return kReplacement;
    }
    if (index + static_cast<std::size_t>(length) > text.size()) {
        ++index;
        return kReplacement;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(index + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80) {
            ++index;
            return kReplacement;
        }
        codepoint = (codepoint << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (codepoint < minimum || codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF)) {
        ++index;
        return kReplacement;
    }
    index += static_cast<std::size_t>(length);
    return codepoint;
}

Font::Font(std::filesystem::path path, std::unique_ptr<Impl> impl) : path_(std::move(path)), impl_(std::move(impl)) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::filesystem::path& path, std::string* error) {
    auto impl = std::make_unique<Impl>();
    std::string readError;
    if (!ReadFile(path, impl->data, &readError)) {
        if (error != nullptr) *error = "font: " + readError;
        return nullptr;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(impl->data.data());
    // Only single fonts (offset 0) are read; collections are not needed.
    if (!TablesInsideFile(impl->data) || stbtt_GetFontOffsetForIndex(bytes, 0) != 0 ||
        stbtt_InitFont(&impl->info, bytes, 0) == 0) {
        if (error != nullptr) *error = "font " + path.string() + ": not a TrueType font";
        return nullptr;
    }
    stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
    for (int c = 0; c < 128; ++c) impl->asciiGlyphs[static_cast<std::size_t>(c)] = stbtt_FindGlyphIndex(&impl->info, c);
    return std::unique_ptr<Font>(new Font(path, std::move(impl)));
}

std::vector<std::filesystem::path> Font::DefaultFontCandidates() {
    std::vector<std::filesystem::path> candidates = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    std::error_code ec;
    // Other distributions keep the same file in other folders below /usr/share/fonts.
    for (std::filesystem::recursive_directory_iterator it("/usr/share/fonts", ec), end; !ec && it != end;
         it.increment(ec)) {
        // The fixed path is already first in the list, so the scan leaves it out.
        if (it->path().filename() == "DejaVuSans.ttf" && it->path() != candidates.front()) {
            candidates.push_back(it->path());
        }
    }
    if (const std::filesystem::path assets = AssetsRoot(); !assets.empty()) {
        candidates.push_back(assets / "fonts" / "DejaVuSans.ttf");
    }
    return candidates;
}

const Font* Font::Default() {
    static std::once_flag once;
    static std::unique_ptr<Font> font;
    std::call_once(once, [] {
        for (const auto& candidate : DefaultFontCandidates()) {
            // A copy that fails to load is passed over without a message and the next one is
            // tried.
            if (FileExists(candidate) && (font = Load(candidate))) return;
        }
        LogError("font: DejaVuSans.ttf not found in /usr/share/fonts or the assets' fonts folder");
    });
    return font.get();
}

float Font::PreferredWidth(std::string_view text, float fontSize) const {
    const float scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, fontSize);
    int widest = 0;
    int line = 0;
    int previousGlyph = 0;
    for (std::size_t index = 0; index < text.size();) {
        const char32_t codepoint = DecodeUtf8(text, index);
        if (codepoint == U'\n') {
            widest = std::max(widest, line);
            line = 0;
            // Kerning applies between neighbours on one line, so none is carried over the break.
            previousGlyph = 0;
            continue;
        }
        const int glyph = codepoint < 128 ? impl_->asciiGlyphs[codepoint]
                                          : stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint));
        int advance = 0;
        int bearing = 0;
        stbtt_GetGlyphHMetrics(&impl_->info, glyph, &advance, &bearing);
        if (previousGlyph != 0) line += stbtt_GetGlyphKernAdvance(&impl_->info, previousGlyph, glyph);
        line += advance;
        previousGlyph = glyph;
    }
    // The last line may have no newline to close it, so it is compared here. With 2048 units per
    // em and size 32 the scale is 1/64, and 1280 units become 20 pixels.
    return static_cast<float>(std::max(widest, line)) * scale;
}

float Font::LineHeight(float fontSize) const {
    const float scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, fontSize);
    // descent is normally negative, below the baseline, so subtracting it adds: 1600 - (-400) + 0
    // gives 2000 units.
    return static_cast<float>(impl_->ascent - impl_->descent + impl_->lineGap) * scale;
}

float PreferredWidth(std::string_view text, float fontSize) {
    const Font* font = Font::Default();
    return font != nullptr ? font->PreferredWidth(text, fontSize) : 0.0F;
}

}  // namespace engine
