// Any economy text either gives a checked economy or raises JsonError; nothing else escapes, and
// a checked one answers every question the game asks of it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "progress/economy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const starhop::Economy economy = starhop::ReadEconomy(text, "fuzz");
        (void)economy.SuggestedWorld(120, "dark");
        (void)economy.DailyRewardFor(1000);
        (void)economy.Skin(economy.skins.front().id);
    } catch (const engine::JsonError&) {}
    return 0;
}
