// Any cache file either reads as an atlas whose glyphs lie inside it and whose texels are all
// there, or raises SdfCacheError; nothing else escapes, and what was read writes back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/sdl/sdf_font_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const platform::sdl::SdfAtlasCache cache = platform::sdl::ReadSdfAtlasCache(bytes, "fuzz");
        if (cache.atlas.size() != static_cast<std::size_t>(cache.width) * static_cast<std::size_t>(cache.height))
            std::abort();
        for (const auto& glyph : cache.glyphs) {
            if (glyph.u0 < 0 || glyph.u1 > 1 || glyph.v0 < 0 || glyph.v1 > 1 || glyph.index < 0) std::abort();
        }
        if (platform::sdl::WriteSdfAtlasCache(cache) != bytes) std::abort();
    } catch (const platform::sdl::SdfCacheError&) {}
    return 0;
}
