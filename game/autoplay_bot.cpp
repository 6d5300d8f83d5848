/*
 * Plays a level by producing pointer input. Poll presses once the start panel is up, holds while
 * the runner is jumping and drags so that it moves to the x SteeringTarget picks. SteeringTarget
 * turns nearby pooled hazards into blocked x intervals, then stays in the runner's free stretch or
 * picks the cheapest way out. The pointer and runner positions saved at the press are the base for
 * every later drag.
 */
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
constexpr float kCarClearance = 0.42F;
constexpr float kFlycamAhead = 1.5F;
constexpr float kCarAhead = 9;
constexpr std::size_t kMaxBlocked = 32;

struct Interval {
    float low;
    float high;
};

// The body is well above a car's roof while it is within a fifth of its hop's length of the top.
constexpr float kHighFraction = 0.2F;
constexpr float kCarMeetDepth = 0.75F;  // half the car's length plus half the body's

// The whole span has to fit, not just part of it: with the apex at 10 and a hop of 0.5, it must
// lie within 9.9 to 10.1. A zero or negative hop never qualifies.
bool InHighPart(float from, float to, float apex, float hop) {
    return hop > 0 && from >= apex - kHighFraction * hop && to <= apex + kHighFraction * hop;
}

// Whether the runner will be in the air above the car for the whole time their depths overlap.
bool PassesOverCar(const PlayerController& runner, const engine::GameObject& car, float runnerZ) {
    const auto* drive = car.GetComponent<CarController>();
    const float closing = runner.speedForward + (drive != nullptr && drive->isMove ? CarController::kDriveSpeed : 0);
    if (closing <= 0) return false;
    const float gap = car.transform().position().z - runnerZ;
    // The overlap starts and ends 0.75 either side of the car's centre: at time 10, with a gap of
    // 3 and a closing speed of 15, it lasts from 10.15 to 10.25.
    const float from = runner.currentTime + (gap - kCarMeetDepth) / closing;
    const float to = runner.currentTime + (gap + kCarMeetDepth) / closing;
    const auto& beats = runner.listTimeForPlayer;
    // A negative index wraps to a huge value, which the size checks below reject.
    const auto next = static_cast<std::size_t>(runner.indexBeatJump);
    if (next >= 1 && next - 1 < beats.size() && InHighPart(from, to, beats[next - 1], runner.timeJump)) return true;
    // The hop towards the next beat is taken as symmetric, so its length is twice the time from
    // timeRivive to its peak.
    return next < beats.size() && InHighPart(from, to, beats[next], 2 * (beats[next] - runner.timeRivive));
}

// The bounds are strict, so a point exactly on an interval's edge counts as free.
bool Blocked(float x, const std::array<Interval, kMaxBlocked>& blocked, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (x > blocked[i].low && x < blocked[i].high) return true;
    }
    return false;
}
}  // namespace

bool AutoplayBot::SeeLevel() {
    // A handle is looked up again only while it is empty, so later calls reuse what was found.
    if (!game_) game_ = engine::Handle<GameManager>(engine::FindFirstObjectByType<GameManager>());
    if (!map_) map_ = engine::Handle<MapController>(engine::FindFirstObjectByType<MapController>());
    if (!canvas_) canvas_ = engine::Handle<CanvasController>(engine::FindFirstObjectByType<CanvasController>());
    if (!pools_) pools_ = engine::Handle<PoolerManager>(engine::FindFirstObjectByType<PoolerManager>());
    return game_ && map_ && canvas_ && pools_ && PlayerController::ins;
}

float AutoplayBot::SteeringTarget(float runnerX, float runnerZ) {
    if (!SeeLevel()) return runnerX;
    const MapController& map = *map_.Get();
    float wanted = runnerX;
    // Without a pending star, or with an index outside the list, the bot simply wants to stay at
    // its present x.
    if (map.checkSpawnNextDestinationEffect && static_cast<std::size_t>(map.indexStar) < map.listPositionStar.size()) {
        wanted = map.listPositionStar[static_cast<std::size_t>(map.indexStar)].x;
    }
    const float edge = PlayerController::kRoadHalfWidth;
    wanted = std::clamp(wanted, -edge, edge);

    std::array<Interval, kMaxBlocked> blocked{};
    std::size_t count = 0;
    const PoolerManager& pools = *pools_.Get();
    for (const auto& handle : pools.listObstaclesPooler) {
        const engine::GameObject* item = handle.Get();
        // The count test keeps writes inside the fixed array; hazards beyond the 32nd are ignored.
        if (item == nullptr || !item->activeInHierarchy() || count == kMaxBlocked) continue;
        const engine::Vector3 at = item->transform().position();
        if (at.z < runnerZ - 0.5F || at.z > runnerZ + kFlycamAhead) continue;
        blocked[count++] = {at.x - kFlycamClearance, at.x + kFlycamClearance};
    }
    const PlayerController* runner = PlayerController::ins.Get();
    for (const auto& handle : pools.listCarPooler) {
        const engine::GameObject* item = handle.Get();
        if (item == nullptr || !item->activeInHierarchy() || count == kMaxBlocked) continue;
        const engine::Vector3 at = item->transform().position();
        if (std::fabs(at.x) > 1.5F || at.z < runnerZ - 1.0F || at.z > runnerZ + kCarAhead) continue;
        // A car the runner will clear in the air must not block, or the bot would dodge it
        // needlessly.
        if (runner != nullptr && PassesOverCar(*runner, *item, runnerZ)) continue;
        blocked[count++] = {at.x - kCarClearance, at.x + kCarClearance};
    }
    // The runner cannot pass through a hazard: it keeps to the free stretch it is in, and when a
    // hazard comes at it, it leaves by the nearest way out.
    if (!Blocked(runnerX, blocked, count)) {
        // Narrow the road to the gap around the runner. With the runner at 0 and a flycam at 0.5,
        // the blocked part is 0.12 to 0.88, so high becomes 0.11 and a wanted x of 0.6 is cut to
        // 0.11.
        float low = -edge;
        float high = edge;
        for (std::size_t i = 0; i < count; ++i) {
            if (blocked[i].high <= runnerX) low = std::max(low, blocked[i].high + 0.01F);
            if (blocked[i].low >= runnerX) high = std::min(high, blocked[i].low - 0.01F);
        }
        // The 0.01 margins can push low past high in a very thin gap; std::clamp requires ordered
        // bounds, so low wins then.
        return std::clamp(wanted, low, std::max(low, high));
    }
    // A way out that runs through another hazard costs a lot: take it only when there is no other.
    const auto crossesAnother = [&](float x) {
        const float from = std::min(x, runnerX);
        const float to = std::max(x, runnerX);
        for (std::size_t i = 0; i < count; ++i) {
            // Intervals that hold the runner don't count as crossed, since it has to leave those
            // in any case.
            const bool holdsRunner = runnerX > blocked[i].low && runnerX < blocked[i].high;
            if (!holdsRunner && blocked[i].low < to && blocked[i].high > from) return true;
        }
        return false;
    };
    // Stays the answer when no candidate is free, so the runner holds its x.
    float best = runnerX;
    float bestDistance = 1e9F;
    const auto consider = [&](float x) {
        if (x < -edge || x > edge || Blocked(x, blocked, count)) return;
        // Travel counts most and closeness to the wanted x a tenth. From 0, with a car blocking
        // -0.32 to 0.52 and 0.5 wanted, going to -0.33 costs about 0.41 and to 0.53 about 0.53, so
        // it goes left.
        const float distance = std::fabs(x - runnerX) + 0.1F * std::fabs(x - wanted) + (crossesAnother(x) ? 10.0F : 0.0F);
        if (distance < bestDistance) {
            bestDistance = distance;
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
    // Down and up are set for a single frame, so they are cleared before each decision.
    out.pointerDown = false;
    out.pointerUp = false;
    out.keysDown.fill(false);
    const float width = static_cast<float>(engine::Screen::width());
    // Zero marks a pointer not yet placed.
    if (pointerY_ == 0) {
        pointerX_ = width * 0.5F;
        pointerY_ = static_cast<float>(engine::Screen::height()) * 0.3F;
    }
    // While the level can't be seen, the last press state and position are repeated, so a held
    // pointer isn't released.
    if (!SeeLevel()) {
        out.pointerHeld = held_;
        out.pointerPosition = {pointerX_, pointerY_};
        return;
    }
    const PlayerController* runner = PlayerController::ins.Get();
    const GameManager& game = *game_.Get();
    const engine::GameObject* startPanel = canvas_.Get()->startPanel.Get();
    const bool canStart = !game.isStartGame && startPanel != nullptr && startPanel->activeInHierarchy() &&
                          map_.Get()->buildError.empty() && runner != nullptr;

    if (!held_) {
        if (canStart) {
            pointerX_ = width * 0.5F;
            held_ = true;
            out.pointerDown = true;
            // Both bases are taken in the same frame; a drag is measured from this pair, not from
            // the previous frame.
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
            // The gain is road units per pixel: at 0.01, with a press at pixel 540 and runner x 0,
            // a target of 1.2 asks for pixel 660.
            float wantedPointer = pressPointerX_ + (target - pressRunnerX_) / gain;
            wantedPointer = std::clamp(wantedPointer, 0.0F, width);
            // The move is spread over frames: with a limit of 40, the pointer goes from 540 to 580
            // first.
            const float step = std::clamp(wantedPointer - pointerX_, -maxPixelsPerFrame, maxPixelsPerFrame);
            pointerX_ = std::round(pointerX_ + step);
        }
    }
    out.pointerHeld = held_;
    out.pointerPosition = {pointerX_, pointerY_};
}

}  // namespace starhop
