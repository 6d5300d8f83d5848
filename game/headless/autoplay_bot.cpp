#include "game/headless/autoplay_bot.h"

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
constexpr float kFlycamMeetDepth = 0.4F;  // half a fly-cam's depth plus half the body's
constexpr float kCarMeetDepth = 0.75F;    // half a car's length plus half the body's
constexpr float kLookAheadSeconds = 1.2F;
// Hazards met within this long after the first one are dodged together.
constexpr float kGroupSeconds = 0.25F;
// A hazard met this soon cannot be crossed any more.
constexpr float kImminentSeconds = 0.3F;
// The body is well above a car's roof while it is within a fifth of its hop's length of the top.
constexpr float kHighFraction = 0.2F;
constexpr std::size_t kMaxHazards = 32;

struct Hazard {
    float low;
    float high;
    float meet;  // seconds until the depths start to overlap (negative: they overlap now)
    [[nodiscard]] bool Holds(float x) const { return x > low && x < high; }
};

bool InHighPart(float from, float to, float apex, float hop) {
    return hop > 0 && from >= apex - kHighFraction * hop && to <= apex + kHighFraction * hop;
}

// Whether the runner will be in the air above the car for the whole time their depths overlap.
bool PassesOverCar(const PlayerController& runner, float from, float to) {
    const auto& beats = runner.listTimeForPlayer;
    const auto next = static_cast<std::size_t>(runner.indexBeatJump);
    from += runner.currentTime;
    to += runner.currentTime;
    if (next >= 1 && next - 1 < beats.size() && InHighPart(from, to, beats[next - 1], runner.timeJump)) return true;
    return next < beats.size() && InHighPart(from, to, beats[next], 2 * (beats[next] - runner.timeRivive));
}
}  // namespace

bool AutoplayBot::SeeLevel() {
    if (!game_) game_ = engine::Handle<GameManager>(engine::FindFirstObjectByType<GameManager>());
    if (!map_) map_ = engine::Handle<MapController>(engine::FindFirstObjectByType<MapController>());
    if (!canvas_) canvas_ = engine::Handle<CanvasController>(engine::FindFirstObjectByType<CanvasController>());
    if (!pools_) pools_ = engine::Handle<PoolerManager>(engine::FindFirstObjectByType<PoolerManager>());
    return game_ && map_ && canvas_ && pools_ && PlayerController::ins;
}

float AutoplayBot::SteeringTarget(float runnerX, float runnerZ) {
    const PlayerController* runner = PlayerController::ins.Get();
    if (!SeeLevel() || runner == nullptr) return runnerX;
    const MapController& map = *map_.Get();
    const float edge = PlayerController::kRoadHalfWidth;
    float wanted = runnerX;
    if (map.checkSpawnNextDestinationEffect && static_cast<std::size_t>(map.indexStar) < map.listPositionStar.size()) {
        wanted = map.listPositionStar[static_cast<std::size_t>(map.indexStar)].x;
    }
    wanted = std::clamp(wanted, -edge, edge);
    const float speed = runner->speedForward;
    if (speed <= 0) return wanted;

    // What lies ahead, with when the runner meets it.
    std::array<Hazard, kMaxHazards> hazards{};
    std::size_t count = 0;
    const PoolerManager& pools = *pools_.Get();
    for (const auto& handle : pools.listObstaclesPooler) {
        const engine::GameObject* item = handle.Get();
        if (item == nullptr || !item->activeInHierarchy() || count == kMaxHazards) continue;
        const engine::Vector3 at = item->transform().position();
        const float meet = (at.z - kFlycamMeetDepth - runnerZ) / speed;
        const float leave = (at.z + kFlycamMeetDepth - runnerZ) / speed;
        if (leave < 0 || meet > kLookAheadSeconds) continue;
        hazards[count++] = {at.x - kFlycamClearance, at.x + kFlycamClearance, meet};
    }
    for (const auto& handle : pools.listCarPooler) {
        const engine::GameObject* item = handle.Get();
        if (item == nullptr || !item->activeInHierarchy() || count == kMaxHazards) continue;
        const engine::Vector3 at = item->transform().position();
        if (std::fabs(at.x) > 1.5F) continue;  // side traffic off the road
        const auto* drive = item->GetComponent<CarController>();
        const float closing = speed + (drive != nullptr && drive->isMove ? CarController::kDriveSpeed : 0);
        const float meet = (at.z - kCarMeetDepth - runnerZ) / closing;
        const float leave = (at.z + kCarMeetDepth - runnerZ) / closing;
        if (leave < 0 || meet > kLookAheadSeconds || PassesOverCar(*runner, meet, leave)) continue;
        hazards[count++] = {at.x - kCarClearance, at.x + kCarClearance, meet};
    }
    if (count == 0) return wanted;

    // Dodge the first hazards met (and those met right after them); keep clear of later ones
    // where that costs nothing; never run through one that is about to be met.
    float first = 1e9F;
    for (std::size_t i = 0; i < count; ++i) first = std::min(first, hazards[i].meet);
    const auto mustAvoid = [&](const Hazard& h) { return h.meet <= first + kGroupSeconds; };
    const auto crossesImminent = [&](float x) {
        const float from = std::min(x, runnerX);
        const float to = std::max(x, runnerX);
        for (std::size_t i = 0; i < count; ++i) {
            const Hazard& h = hazards[i];
            if (h.meet > kImminentSeconds) continue;
            // From inside the kept distance the way out is to the near side, never past the middle.
            const float middle = (h.low + h.high) * 0.5F;
            if (h.Holds(runnerX) ? (from < middle && to > middle) : (h.low < to && h.high > from)) return true;
        }
        return false;
    };
    float best = runnerX;
    float bestCost = 1e9F;
    const auto consider = [&](float x) {
        if (x < -edge || x > edge) return;
        float cost = std::fabs(x - wanted) + 0.05F * std::fabs(x - runnerX);
        for (std::size_t i = 0; i < count; ++i) {
            if (!hazards[i].Holds(x)) continue;
            cost += mustAvoid(hazards[i]) ? 100.0F : 2.0F;
        }
        if (crossesImminent(x)) cost += 50.0F;
        if (cost < bestCost) {
            bestCost = cost;
            best = x;
        }
    };
    consider(wanted);
    consider(runnerX);
    consider(-edge);
    consider(edge);
    for (std::size_t i = 0; i < count; ++i) {
        consider(hazards[i].low - 0.01F);
        consider(hazards[i].high + 0.01F);
    }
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
