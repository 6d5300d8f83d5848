// Any user catalogue text (or a song's side record) either fills the catalogue with entries that
// name only content ids, or raises JsonError; nothing else escapes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "import/user_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const starhop::UserCatalogue catalogue = starhop::ReadUserCatalogue(text, "fuzz");
        for (const starhop::UserSong& song : catalogue.songs) {
            if (!starhop::IsContentId(song.id)) std::abort();
        }
        (void)starhop::ReadUserCatalogue(starhop::WriteUserCatalogue(catalogue), "again");
    } catch (const engine::JsonError&) {}
    try {
        const starhop::UserSong song = starhop::ReadUserSongRecord(text, "fuzz");
        if (!starhop::IsContentId(song.id)) std::abort();
        (void)starhop::ReadUserSongRecord(starhop::WriteUserSongRecord(song), "again");
    } catch (const engine::JsonError&) {}
    return 0;
}
