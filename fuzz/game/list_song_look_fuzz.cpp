// Any song list look text either gives a look or raises JsonError; nothing else escapes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/list_song_look.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const starhop::ListSongLook look = starhop::ReadListSongLook(text, "fuzz");
        (void)look;
    } catch (const engine::JsonError&) {}
    return 0;
}
