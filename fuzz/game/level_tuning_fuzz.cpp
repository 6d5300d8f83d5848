// Any tuning text either gives a usable tuning or raises JsonError; nothing else escapes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/level_tuning.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const starhop::LevelTuning tuning = starhop::ReadLevelTuning(text, "fuzz");
        (void)tuning;
    } catch (const engine::JsonError&) {}
    return 0;
}
