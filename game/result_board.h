#pragma once
// The leaderboard's part of the result panel: where the run just finished stands (being sent,
// saved until the server answers, its rank, or why it was not ranked) and the song's best three.
// Offline (no score server) it shows nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/ui_text.h"
#include "leaderboard/score_answers.h"

namespace starhop {

class ResultBoard : public engine::Component {
public:
    engine::Handle<engine::Text> rankLine;
    engine::Handle<engine::Text> topLine;
    // The caption of the row the board speaks in (TRY NEXT), hidden while it does.
    engine::Handle<engine::GameObject> rowCaption;
    // The client's submissions when the level was built: a later one is this level's run.
    std::uint64_t submittedBefore = 0;

    void Update() override;

    // The best entries as one line: "1 ANN 130 · 2 BOB 120 · 3 YOU 94".
    [[nodiscard]] static std::string TopLine(const std::vector<LeaderboardRow>& rows, const std::string& me);

private:
    std::string shownRank_;
    std::string shownTop_;
};

}  // namespace starhop
