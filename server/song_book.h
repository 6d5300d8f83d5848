#pragma once
// The songs a server takes runs for, by content id: its own catalogue (the songs it ships) and
// the imported songs players registered, which it keeps in the store.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "game/game_content.h"
#include "server/run_store.h"

namespace starhop {

struct KnownSong {
    std::string contentId;
    std::string name;
    int catalogueIndex = -1;  // -1 for a registered song
    std::string difficulty;   // the chart of a catalogue song; each has a content id of its own
    std::optional<RegisteredSong> registered;
    float seconds = 0;
    // The most frames a run of it may take: the last landing plus the level's minute of grace.
    std::int64_t maxFrames = 0;
};

class SongBook {
public:
    // Computes the content id of every catalogue song; a song whose files cannot be read is left
    // out (and named in `problems`).
    SongBook(const GameContent& content, std::string* problems);
    [[nodiscard]] std::optional<KnownSong> Find(const std::string& contentId, RunStore& store) const;
    [[nodiscard]] const std::map<std::string, KnownSong>& catalogue() const { return catalogue_; }

    // The frame bound for a level of these beats, or 0 when the beats make no level.
    [[nodiscard]] static std::int64_t MaxFramesFor(const std::string& beatTimes, float distanceBeat, float timeCheck);

private:
    std::map<std::string, KnownSong> catalogue_;
    float timeCheck_ = 0;
};

}  // namespace starhop
