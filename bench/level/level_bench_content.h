#pragma once
// The game's content for a level benchmark, read with a data folder of the run's own, which is
// dropped again (with the settings it held) when the benchmark ends.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "engine/log.h"
#include "engine/paths.h"
#include "engine/player_prefs.h"
#include "game/game_content.h"
#include "tests/support/temp_folder.h"

namespace starhop {

class LevelBenchContent {
public:
    // Skips the benchmark with the reason when the content cannot be read; `content()` is then null.
    explicit LevelBenchContent(benchmark::State& state) {
        engine::SetLogToStderr(false);
        engine::SetDataDirOverride(data_.path());
        std::string error;
        std::optional<GameContent> loaded = LoadGameContent(&error);
        if (!loaded) {
            state.SkipWithError(error.c_str());
            return;
        }
        content_ = std::make_shared<const GameContent>(std::move(*loaded));
    }
    ~LevelBenchContent() {
        engine::PlayerPrefs::Reset();
        engine::SetDataDirOverride({});
    }
    LevelBenchContent(const LevelBenchContent&) = delete;
    LevelBenchContent& operator=(const LevelBenchContent&) = delete;

    [[nodiscard]] const std::shared_ptr<const GameContent>& content() const { return content_; }

    // The catalogue song with the most beats.
    [[nodiscard]] int LongestSong() const {
        int longest = 0;
        std::size_t most = 0;
        const auto& songs = content_->catalogue->songs;
        for (std::size_t i = 0; i < songs.size(); ++i) {
            if (songs[i].s_TimeBeat.size() > most) {
                most = songs[i].s_TimeBeat.size();
                longest = static_cast<int>(i);
            }
        }
        return longest;
    }

private:
    engine::testing::TempFolder data_;
    std::shared_ptr<const GameContent> content_;
};

}  // namespace starhop
