#pragma once
// The baked distance-field atlas as a file in the data folder, so a launch reads it in a few
// milliseconds instead of baking hundreds of glyphs again. A cache names what it was baked from
// (font file, its size and time, the glyph set and the bake's settings) in its key; one whose
// key differs, or that is damaged in any way, is refused and baked anew.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/sdf_font.h"

namespace platform::sdl {

struct SdfAtlasCache {
    std::string key;
    int width = 0;
    int height = 0;
    float ascent = 0, descent = 0, lineGap = 0;
    std::vector<SdfFont::Glyph> glyphs;
    std::vector<unsigned char> atlas;  // width x height texels
};

class SdfCacheError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[nodiscard]] std::string WriteSdfAtlasCache(const SdfAtlasCache& cache);
// Throws SdfCacheError "<source>: <what is wrong>" for anything but a whole, sane cache.
[[nodiscard]] SdfAtlasCache ReadSdfAtlasCache(std::string_view bytes, std::string_view source);

}  // namespace platform::sdl
