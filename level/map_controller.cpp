/*
 * Lays a song out along the road: a beat at time t stands at depth t * gameSpeed. GeneratorMap
 * parses the beats, spawns the first four, and places the marker, the finish gate and the road's
 * end. From then on Update spawns one more beat whenever the runner nears the last one spawned,
 * and moves marker and progress on as stars are passed. Spawning counts with `indexCreateObject`
 * and progress with `indexStar`; `listPositionStar`, filled by the first and read by the second,
 * joins them.
 */
#include "level/map_controller.h"

#include <cmath>

#include "engine/log.h"
#include "engine/random.h"
#include "level/beat_map.h"
#include "level/car_controller.h"
#include "level/curved_world_controller.h"
#include "level/flycam_controller.h"
#include "level/game_manager.h"
#include "level/move_toward.h"
#include "level/player_controller.h"
#include "level/pooler_manager.h"
#include "level/rotate.h"
#include "level/star_controller.h"
#include "screens/player_progress_controller.h"
#include "screens/screen_widgets.h"

namespace starhop {

namespace {
constexpr float kSpawnAhead = 5;
constexpr float kStarRise = 0.7F;

void SetChildActive(engine::GameObject& parent, int index, bool active) {
    if (engine::Transform* child = parent.transform().GetChild(index)) child->gameObject().SetActive(active);
}

Rotate* FirstChildRotate(engine::GameObject& item) {
    engine::Transform* child = item.transform().GetChild(0);
    return child != nullptr ? child->gameObject().GetComponent<Rotate>() : nullptr;
}
}  // namespace

void MapController::SetData(std::string data, float speed) {
    dataTime = std::move(data);
    gameSpeed = speed;
}

// GeneratorMap uses both handles and passes over the runner's values and the marker when they are
// not set, so this belongs before it.
void MapController::Start() {
    playerControl = engine::Handle<PlayerController>(engine::FindFirstObjectByType<PlayerController>());
    nextDestinationEffect =
        engine::Handle<engine::GameObject>(PoolerManager::Instance().GetEffectItem("NextDestination"));
}

bool MapController::GetListTimeSongData() {
    // `timeCheck` goes in as the landing to start from and comes back as the song's last landing,
    // so a second call starts from there unless it is reset.
    BeatMapResult result = ParseBeatMap(dataTime, distanceBeat, timeCheck, audioLength);
    if (!result.ok()) {
        buildError = result.error;
        return false;
    }
    cache = std::move(result.map.cache);
    listTime = std::move(result.map.listTime);
    listTimeStopPoint = std::move(result.map.listTimeStopPoint);
    listDistanceTime = std::move(result.map.listDistanceTime);
    timeCheck = result.map.timeCheck;
    if (PlayerController* player = playerControl.Get()) player->listTimeForPlayer = listTime;
    return true;
}

void MapController::GeneratorMap() {
    GameManager& game = GameManager::Instance();
    const int selected = PlayerProgressController::MusicPlay();
    std::string songName = "song " + std::to_string(selected);
    if (!game.allSong || selected < 0 || static_cast<std::size_t>(selected) >= game.allSong->songs.size()) {
        buildError = songName + " is not in the catalogue";
        engine::LogError("MapController: " + buildError);
        return;
    }
    const Song& song = game.allSong->songs[static_cast<std::size_t>(selected)];
    songName += " \"" + song.s_Name + "\"";
    distanceBeat = SongAtDifficulty(song, game.difficulty).distanceBeat;
    if (!GetListTimeSongData()) {
        buildError = songName + ": " + buildError;
        engine::LogError("MapController: " + buildError);
        return;
    }
    listBeatPosition.clear();
    for (float t : listTime) listBeatPosition.push_back({0, 1, t * gameSpeed});
    countBeat = static_cast<int>(listBeatPosition.size());
    // countBeat is above 0 here, since ParseBeatMap refuses a text that leaves no beat. With 8
    // beats each is worth 12.5 percent.
    percentOneBeat = 100.0F / static_cast<float>(countBeat);
    listPositionStar.reserve(listBeatPosition.size());

    for (int i = 0; i < 4; ++i) SpawnNextMapObjectItem();
    // In a song of four beats or fewer this overrides the false set by the last one;
    // SpawnNextMapObjectItem then returns early, as no beat is left.
    isCheckSpawn = true;

    const float progressY = game.hud.effectHeight ? game.hud.effectHeight() : 0.0F;
    for (auto [name, slot] : {std::pair{"Perfect", &perfectEffect}, std::pair{"Good", &goodEffect}}) {
        engine::GameObject* effect = PoolerManager::Instance().GetEffectItem(name);
        *slot = engine::Handle<engine::GameObject>(effect);
        if (effect == nullptr) continue;
        effect->SetActive(false);
        effect->transform().SetPosition({0, progressY - 0.05F, 0});
    }

    if (PlayerController* player = playerControl.Get()) player->countJump = static_cast<int>(listBeatPosition.size());
    // Needs the first star's position, which the spawning above has recorded.
    SetPossitionNextDestinationEffect(0);

    const float finalLanding = listTimeStopPoint.back();
    if (gateFinish.IsValid()) {
        engine::GameObject& gate = gateFinish.Instantiate(&transform());
        // The gate stands 10 units past the last landing and the road's end 3 past it: with
        // gameSpeed 5 and a landing at 4 s, depths 30 and 23.
        gate.transform().SetPosition({0, 0, finalLanding * gameSpeed + 10});
        finishGate_ = engine::Handle<engine::GameObject>(&gate);
    }
    checkSpawnNextDestinationEffect = true;
    if (engine::GameObject* endRoad = crossEndRoad.Get()) {
        const engine::Vector3 at = endRoad->transform().position();
        endRoad->transform().SetPosition({at.x, at.y, finalLanding * gameSpeed + 3});
    }
}

void MapController::Update() {
    PlayerController* player = playerControl.Get();
    if (player == nullptr) return;
    const float depth = player->transform().position().z;
    // `posZCheck` is the depth of the beat spawned last; with that beat at 15 the next one comes
    // once the runner is at 10. One frame spawns at most one beat.
    if (isCheckSpawn && depth + kSpawnAhead >= posZCheck) SpawnNextMapObjectItem();
    if (checkSpawnNextDestinationEffect && static_cast<std::size_t>(indexStar) < listPositionStar.size() &&
        depth >= listPositionStar[static_cast<std::size_t>(indexStar)].z) {
        // The last recorded star counts as the finish, so spawning has to keep ahead of the
        // runner. It sets 100 outright instead of adding up: with 8 beats the seven before it make
        // 87.5.
        if (indexStar < static_cast<int>(listPositionStar.size()) - 1) {
            percentGame += percentOneBeat;
            ++indexStar;
            SetPossitionNextDestinationEffect(indexStar);
        } else {
            if (engine::GameObject* marker = nextDestinationEffect.Get()) marker->SetActive(false);
            checkSpawnNextDestinationEffect = false;
            percentGame = 100;
        }
    }
}

void MapController::SetPossitionNextDestinationEffect(int index) {
    engine::GameObject* marker = nextDestinationEffect.Get();
    if (marker == nullptr || index < 0 || static_cast<std::size_t>(index) >= listPositionStar.size()) return;
    marker->transform().SetPosition(listPositionStar[static_cast<std::size_t>(index)]);
    const bool diamond = index == demdiamond;
    SetChildActive(*marker, 1, diamond);
    SetChildActive(*marker, 0, !diamond);
}

// Each milestone fires once and in order, because `dem` must hold the one before it. With 50 beats
// the tenth brings 20 percent and fires the first; at 22 `dem` is already 20, and the next to
// match is 40.
void MapController::SetSpritePercentForDisplayPercentObject(int percent, engine::Vector3 pos) {
    struct Milestone {
        int from;
        int before;
        int times;
        float direction;
    };
    // At 0.05 a step the four bends add about 5, -10, 10 and -5, so the bend goes to 5, -5, 5 and
    // back to where it began.
    static constexpr std::array<Milestone, 4> kMilestones{
        {{20, 0, 100, 1}, {40, 20, 200, -1}, {60, 40, 200, 1}, {80, 60, 100, -1}}};
    for (std::size_t row = 0; row < kMilestones.size(); ++row) {
        const Milestone& m = kMilestones[row];
        if (percent < m.from || percent > m.from + 4 || dem != m.before) continue;
        if (SpriteRenderer* sign = displayPercentObject.Get()) {
            sign->transform().SetPosition(pos);
            if (row < percentSprite.size()) sign->sprite = percentSprite[row];
        }
        StartRoutine(Curved(m.times, m.direction));
        if (engine::GameObject* star = starObject.Get()) {
            if (auto* controller = star->GetComponent<StarController>()) controller->changeDiamond();
            if (Rotate* spin = FirstChildRotate(*star)) spin->SetEnabled(false);
        }
        dem = m.from;
        // Still the index of the beat being spawned: SpawnNextMapObjectItem counts up after the
        // theme's spawn returns.
        demdiamond = indexCreateObject;
        return;
    }
}

// `temp` is shared by all runs of this routine and carries on between them, so overlapping bends
// add up. It moves on even with no bend to write to.
engine::Routine MapController::Curved(int times, float j) {
    for (int i = 0; i < times; ++i) {
        temp += j * 0.05F;
        if (engine::GameObject* holder = curvedControl.Get()) {
            if (auto* bend = holder->GetComponent<CurvedWorldController>()) bend->verticalBend = temp;
        }
        co_await engine::WaitForSeconds{0.01F};
    }
}

// Nothing is drawn at random: 0 means perfect and any other value good, as in PlayJudgementEffect.
void MapController::RandomGoodOrPerfectEffect(int a) {
    engine::Image* label = imgPerfect.Get();
    if (label == nullptr) return;
    label->gameObject().SetActive(true);
    label->sprite = a != 0 ? good : perfect;
    if (auto* feedback = label->gameObject().GetComponent<HopFeedback>()) feedback->Show(a == 0);
    StartRoutine(HideLabel());
}

void MapController::PlayJudgementEffect(int a, engine::Vector3 at) {
    engine::GameObject* effect = (a != 0 ? goodEffect : perfectEffect).Get();
    if (effect == nullptr) return;
    // Off first, so that switching on is a real change even while the previous play still shows.
    effect->SetActive(false);
    effect->transform().SetPosition(at);
    effect->SetActive(true);
}

engine::Routine MapController::HideLabel() {
    co_await engine::WaitForSeconds{0.5F};
    if (engine::Image* label = imgPerfect.Get()) label->gameObject().SetActive(false);
}

void MapController::SpawnNextMapObjectItem() {
    const int i = indexCreateObject;
    const int n = static_cast<int>(listBeatPosition.size());
    if (i == n - 1) isCheckSpawn = false;
    if (i >= n) return;
    const engine::Vector3 b = listBeatPosition[static_cast<std::size_t>(i)];
    posZCheck = b.z;
    // Beats 1 unit or less apart keep the previous beat's obstacle layout; the first beat keeps
    // the starting one.
    if (i >= 1 && b.z - listBeatPosition[static_cast<std::size_t>(i - 1)].z > 1) {
        typeSpawnObject = static_cast<TypeSpawnObjectItem>(engine::Random::RangeInclusive(0, 2));
    }
    nameFlycamSpawn = isFlycam1 ? "Flycam" : "Flycam2";
    isFlycam1 = !isFlycam1;
    if (GameManager::Instance().theme == Theme::Theme1) {
        SpawnTheme1(b, i);
    } else {
        SpawnTheme2(b);
    }
    ++indexCreateObject;
}

// Ends at whichever comes first: enough stars met, or enough beats spawned. With safeOpeningStars
// 3, hazards appear once 3 stars are met, at the latest from beat index 12. Without a runner only
// the beat limit applies.
bool MapController::InSafeOpening() const {
    // A player who has not found the steering by then gets the hazards anyway, to learn them.
    constexpr int kBeatsPerStar = 4;
    if (safeOpeningStars <= 0 || indexCreateObject >= safeOpeningStars * kBeatsPerStar) return false;
    const PlayerController* runner = playerControl.Get();
    const int met = runner != nullptr ? runner->countPerfect + runner->countGood : 0;
    return met < safeOpeningStars;
}

void MapController::SpawnTheme1(engine::Vector3 beat, int index) {
    PoolerManager& pools = PoolerManager::Instance();
    const float y0 = posYSpawnStar;
    const float starX = starPath.Next(listDistanceTime[static_cast<std::size_t>(index)]);
    const bool safe = InSafeOpening();

    // Three in four beats draw a fly-cam, the rest a car. The draws are made in the safe opening
    // too, where only the object is left out, so it uses up the same draws here.
    if (engine::Random::RangeInclusive(0, 3) != 0) {
        const float flycamX = FlycamStartX(starX);
        if (engine::GameObject* flycam =
                safe ? nullptr : pools.GetMapObjectItem(nameFlycamSpawn, TypeMapObjectItem::Obstacles, Theme::Theme1)) {
            // The fly-in comes 1.5 units nearer and rises 0.6, so from here it ends at the beat's
            // depth, 0.1 below y0.
            flycam->transform().SetPosition({-2.6F, y0 - 0.7F, beat.z + 1.5F});
            if (auto* controller = flycam->GetComponent<FlycamController>()) {
                controller->posXStartMove = flycamX;
                controller->StartMove(false);
            }
        }
    } else {
        const float carX = engine::Random::Range(-0.4F, 0.4F);
        const std::string& carName = nameCar[static_cast<std::size_t>(engine::Random::RangeInclusive(0, 4))];
        if (engine::GameObject* car =
                safe ? nullptr : pools.GetMapObjectItem(carName, TypeMapObjectItem::Car, Theme::Theme1)) {
            car->transform().SetLocalRotation(engine::Quaternion::identity());
            car->transform().SetPosition({carX, y0 - 1.1F, beat.z + 5});
            if (auto* controller = car->GetComponent<CarController>()) controller->isMove = true;
        }
    }

    engine::GameObject* star = pools.GetMapObjectItem("Star", TypeMapObjectItem::Star, Theme::Theme1);
    starObject = engine::Handle<engine::GameObject>(star);
    if (star == nullptr) return;
    star->transform().SetPosition({starX, y0 - kStarRise, beat.z});
    auto* controller = star->GetComponent<StarController>();
    if (controller != nullptr) controller->Fly();
    if (Rotate* spin = FirstChildRotate(*star)) {
        spin->SetEnabled(true);
        spin->RandomRotateSpeed();
    }
    // Look and spin are reset before the milestone call below, which may turn this same star into
    // a diamond and stop its spin.
    if (controller != nullptr) controller->changeStar();

    percentBeatSpawn += percentOneBeat;
    const engine::Vector3 at = star->transform().position();
    SetSpritePercentForDisplayPercentObject(static_cast<int>(percentBeatSpawn), at + engine::Vector3{0, 1, 0});
    // Records where the star stands after its rise, which is where the marker goes; the depth is
    // what Update compares with the runner.
    listPositionStar.push_back(at + engine::Vector3{0, kStarRise, 0});
}

void MapController::SpawnTheme2(engine::Vector3 beat) {
    PoolerManager& pools = PoolerManager::Instance();
    const float y0 = posYSpawnStar;
    if (engine::GameObject* star = pools.GetMapObjectItem("Star", TypeMapObjectItem::Star, Theme::Theme2)) {
        star->transform().SetPosition({beat.x, y0, beat.z});
        starObject = engine::Handle<engine::GameObject>(star);
        // The star does not rise here; record where it stands so the marker, the progress and
        // the finish work as in the other theme. No milestone fires: the look has no diamond.
        percentBeatSpawn += percentOneBeat;
        listPositionStar.push_back(star->transform().position());
    }
    // The star is placed by now, so the safe opening leaves out only the obstacles.
    if (InSafeOpening()) return;
    for (int pass = 0; pass < 2; ++pass) {
        const bool left =
            typeSpawnObject == TypeSpawnObjectItem::Center ? pass == 0 : typeSpawnObject == TypeSpawnObjectItem::Right;
        engine::GameObject* piece =
            pools.GetMapObjectItem("Obstacles", TypeMapObjectItem::Obstacles, GameManager::Instance().theme);
        if (piece == nullptr) continue;
        const float x = left ? -posXSpawnObstacles : posXSpawnObstacles;
        piece->transform().SetPosition({x, y0, beat.z});
        piece->transform().SetLocalRotation(left ? engine::Quaternion::identity()
                                                 : engine::Quaternion::Euler(0, 180, 0));
        if (auto* slide = piece->GetComponent<MoveToward>()) {
            // Read after placing, so the target differs from the piece's own position only
            // sideways and keeps its height and depth.
            const engine::Vector3 at = piece->transform().position();
            slide->SetPosMoveToward({beat.x + (left ? -spaceStarObstacles : spaceStarObstacles), at.y, at.z});
        }
    }
}

}  // namespace starhop
