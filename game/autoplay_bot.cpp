#include "game/autoplay_bot.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "level/car_controller.h"
#include "level/game_manager.h"
#include "level/map_controller.h"
#include "level/player_controller.h"
#include "level/pooler_manager.h"
#include "screens/canvas_controller.h"

namespace starhop {

namespace {
// Half widths the bot keeps between the runner's centre and a hazard's centre: the two boxes'
// half widths plus a little room for its own timing.
constexpr float kFlycamClearance = 0.38F;
constexpr float kCarClearance = 0.48F;
constexpr float kFlycamAhead = 3;
constexpr float kCarAhead = 9;
constexpr std::size_t kMaxBlocked = 32;

struct Interval {
    float low;
    float high;
};

bool Blocked(float x, const std::array<Interval, kMaxBlocked>& blocked, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (x > blocked[i].low && x < blocked[i].high) return true;
    }
    return false;
}
}  // namespace

float AutoplayBot::SteeringTarget(float runnerX, float runnerZ) const {
    const MapController& map = MapController::Instance();
    float wanted = runnerX;
    if (map.checkSpawnNextDestinationEffect && static_cast<std::size_t>(map.indexStar) < map.listPositionStar.size()) {
        wanted = map.listPositionStar[static_cast<std::size_t>(map.indexStar)].x;
    }
    const float edge = PlayerController::kRoadHalfWidth;
    wanted = std::clamp(wanted, -edge, edge);

    std::array<Interval, kMaxBlocked> blocked{};
    std::size_t count = 0;
    const PoolerManager& pools = PoolerManager::Instance();
    for (const auto& handle : pools.listObstaclesPooler) {
        const engine::GameObject* item = handle.Get();
        if (item == nullptr || !item->activeInHierarchy() || count == kMaxBlocked) continue;
        const engine::Vector3 at = item->transform().position();
        if (at.z < runnerZ - 0.5F || at.z > runnerZ + kFlycamAhead) continue;
        blocked[count++] = {at.x - kFlycamClearance, at.x + kFlycamClearance};
    }
    for (const auto& handle : pools.listCarPooler) {
        const engine::GameObject* item = handle.Get();
        if (item == nullptr || !item->activeInHierarchy() || count == kMaxBlocked) continue;
        const engine::Vector3 at = item->transform().position();
        if (std::fabs(at.x) > 1.5F || at.z < runnerZ - 1.0F || at.z > runnerZ + kCarAhead) continue;
        blocked[count++] = {at.x - kCarClearance, at.x + kCarClearance};
    }
    if (!Blocked(wanted, blocked, count)) return wanted;
    // The nearest free spot to where it wants to be: an edge of a blocked stretch, or a road edge.
    float best = wanted;
    float bestDistance = 1e9F;
    const auto consider = [&](float x) {
        if (x < -edge || x > edge || Blocked(x, blocked, count)) return;
        if (std::fabs(x - wanted) < bestDistance) {
            bestDistance = std::fabs(x - wanted);
            best = x;
        }
    };
    for (std::size_t i = 0; i < count; ++i) {
        consider(blocked[i].low - 0.01F);
        consider(blocked[i].high + 0.01F);
    }
    consider(-edge);
    consider(edge);
    return best;
}

void AutoplayBot::Poll(std::int64_t /*frame*/, engine::InputFrame& out) {
    out.pointerDown = false;
    out.pointerUp = false;
    out.keysDown.fill(false);
    const float width = static_cast<float>(engine::Screen::width());
    if (pointerY_ == 0) {
        pointerX_ = width * 0.5F;
        pointerY_ = static_cast<float>(engine::Screen::height()) * 0.3F;
    }
    const PlayerController* runner = PlayerController::ins.Get();
    GameManager& game = GameManager::Instance();
    const engine::GameObject* startPanel = CanvasController::Instance().startPanel.Get();
    const bool canStart = !game.isStartGame && startPanel != nullptr && startPanel->activeInHierarchy() &&
                          MapController::Instance().buildError.empty() && runner != nullptr;

    if (!held_) {
        if (canStart) {
            pointerX_ = width * 0.5F;
            held_ = true;
            out.pointerDown = true;
            pressPointerX_ = pointerX_;
            pressRunnerX_ = runner->transform().position().x;
        }
    } else if (runner == nullptr || !runner->isJump) {
        // Dead, finished or waiting: let go.
        held_ = false;
        out.pointerUp = true;
    } else {
        const engine::Vector3 at = runner->transform().position();
        const float gain = runner->speedSwipeMove * runner->swipeScale;
        if (gain > 0) {
            const float target = SteeringTarget(at.x, at.z);
            float wantedPointer = pressPointerX_ + (target - pressRunnerX_) / gain;
            wantedPointer = std::clamp(wantedPointer, 0.0F, width);
            const float step = std::clamp(wantedPointer - pointerX_, -maxPixelsPerFrame, maxPixelsPerFrame);
            pointerX_ = std::round(pointerX_ + step);
        }
    }
    out.pointerHeld = held_;
    out.pointerPosition = {pointerX_, pointerY_};
}

}  // namespace starhop
