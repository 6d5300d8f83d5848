// Any catalogue text either fills the catalogue or raises JsonError; nothing else escapes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/json_reader.h"
#include "level/song.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const starhop::DataSong catalogue = starhop::ReadDataSong(text, "fuzz");
        (void)catalogue;
    } catch (const engine::JsonError&) {}
    return 0;
}
