/*
 * Connects to the score server and, only once that has worked, creates the capture that feeds it.
 * A bad server costs a message but not the game, since the caller just gets nullptr.
 */
#include "app/online_play.h"

#include <ostream>

#include "game/leaderboard_client.h"

namespace starhop {

std::unique_ptr<LevelRunCapture> GoOnline(const std::string& serverFlag, std::shared_ptr<const GameContent> content,
                                          std::ostream& err) {
    const std::string server = LeaderboardClient::ConfiguredServer(serverFlag);
    if (server.empty()) return nullptr;
    std::string error;
    if (LeaderboardClient::Connect(server, &error) == nullptr) {
        err << "starhop: score server: " << error << "; playing offline\n";
        return nullptr;
    }
    return std::make_unique<LevelRunCapture>(std::move(content));
}

}  // namespace starhop
