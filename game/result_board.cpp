/*
 * Turns the leaderboard client's state into the two text lines of the result panel, polling it
 * every frame. Update picks the texts, and Show passes on only those that changed. The remembered
 * texts also decide whether the row's caption may be seen, so they must be brought up to date
 * before that check.
 */
#include "game/result_board.h"

#include "engine/game_object.h"
#include "game/leaderboard_client.h"

namespace starhop {

namespace {

constexpr std::size_t kShownReasonBytes = 44;
constexpr std::size_t kTopRows = 3;

// Changes only ASCII letters; other bytes, such as those of accented UTF-8 letters, pass through
// as they are.
std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// What the server's reason for a refusal means to a player.
std::string RefusalText(const std::string& reason) {
    // The order of the tests matters: "outcome" is tried before the search for a colon, so a
    // reason such as "outcome: x" is told as a run that did not end. Unrecognised reasons are
    // shown in capitals, cut to kShownReasonBytes plus three dots.
    if (reason == "build") return "THE SERVER TAKES ANOTHER VERSION";
    if (reason == "song") return "THE SERVER DOES NOT KNOW THIS SONG";
    if (reason == "signature" || reason == "malformed" || reason == "too large") return "THE RUN COULD NOT BE READ";
    if (reason == "length" || reason == "clock") return "THE RUN'S TIMING IS OUT OF BOUNDS";
    if (reason.starts_with("outcome")) return "THE RUN DID NOT END";
    if (reason.find(':') != std::string::npos) return "IT PLAYED DIFFERENTLY ON THE SERVER";
    return Upper(reason.size() > kShownReasonBytes ? reason.substr(0, kShownReasonBytes) + "..." : reason);
}

// An empty result hides the label. A waiting run reads as being sent until the client has counted
// a failure.
std::string RankText(const LeaderboardClient& client) {
    using State = LeaderboardClient::RunStatus::State;
    const LeaderboardClient::RunStatus& run = client.LatestRun();
    switch (run.state) {
        case State::None: return {};
        case State::Waiting:
            if (client.Failures() > 0) return "SAVED: SENT WHEN THE SERVER ANSWERS";
            [[fallthrough]];
        case State::Sending: return "SENDING YOUR RUN...";
        case State::Ranked: return "RANK #" + std::to_string(run.rank) + " ON THIS SONG";
        case State::Refused: return "NOT RANKED: " + RefusalText(run.reason);
    }
    return {};
}

// An empty text switches the label's object off. If the label is gone, the remembered text stays
// unchanged.
void Show(const engine::Handle<engine::Text>& label, const std::string& text, std::string& shown) {
    engine::Text* t = label.Get();
    if (t == nullptr || text == shown) return;
    shown = text;
    t->text = text;
    t->gameObject().SetActive(!text.empty());
}

}  // namespace

std::string ResultBoard::TopLine(const std::vector<LeaderboardRow>& rows, const std::string& me) {
    std::string line;
    for (std::size_t i = 0; i < rows.size() && i < kTopRows; ++i) {
        if (!line.empty()) line += "  \u00b7  ";
        // The player id is compared first, so the player's own row says YOU even when it has no
        // name.
        const std::string name = rows[i].player == me ? "YOU" : rows[i].name.empty() ? "PLAYER" : rows[i].name;
        line += std::to_string(rows[i].rank) + " " + name + " " + std::to_string(rows[i].score);
    }
    return line;
}

void ResultBoard::Update() {
    const LeaderboardClient* client = LeaderboardClient::Instance();
    // Offline, or this level's run was not submitted (it could not be played): nothing to say.
    if (client == nullptr || client->SubmitCount() == submittedBefore) {
        Show(rankLine, {}, shownRank_);
        Show(topLine, {}, shownTop_);
        return;
    }
    // Reached only when the submission count has moved on: a level built at 3 shows nothing until
    // the count is 4.
    Show(rankLine, RankText(*client), shownRank_);
    // No board yet, or one that carries an error, leaves the top line empty while the rank line
    // can still speak.
    const LeaderboardClient::Board* board = client->BoardOf(client->LatestRun().contentId);
    Show(topLine, board != nullptr && board->error.empty() ? TopLine(board->rows, client->key().playerId()) : "",
         shownTop_);
    if (engine::GameObject* caption = rowCaption.Get()) {
        // The caption returns only when both lines are empty.
        const bool free = shownRank_.empty() && shownTop_.empty();
        if (caption->activeSelf() != free) caption->SetActive(free);
    }
}

}  // namespace starhop
