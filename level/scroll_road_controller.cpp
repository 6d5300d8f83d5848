/*
 * Start settles the map look first, because it indexes both the background pictures and the road
 * templates, and then lays the strip. From then on Update compares the camera's depth with two
 * marks: posZRoadCheck, at which segments left behind move to the front, and the next unused car
 * point, ahead of which a car is sent. Each segment laid or moved appends its car points to
 * listPointSpawnCar, and indexPointCar tells how far that queue has been used.
 */
#include "level/scroll_road_controller.h"

#include "engine/log.h"
#include "engine/player_prefs.h"
#include "engine/random.h"
#include "engine/transform.h"
#include "engine/tween.h"
#include "level/pooler_manager.h"

namespace starhop {

namespace {
constexpr int kCarPointsPerSegment = 3;
}

void ScrollRoadController::Start() {
    ChooseMapLook();
    if (!mainCamera) mainCamera = engine::Camera::main();
    if (!mainCamera) engine::LogError("ScrollRoadController: the scene has no main camera; the road will not scroll");
    if (SpriteRenderer* background = bg.Get(); background != nullptr) {
        if (idOption < static_cast<int>(sprBG.size())) {
            background->sprite = sprBG[static_cast<std::size_t>(idOption)];
        } else {
            engine::LogError("ScrollRoadController: no background picture for map look " + std::to_string(idOption) +
                             " (" + std::to_string(sprBG.size()) + " defined); the background stays as it is");
        }
    }
    LayStrip();
}

void ScrollRoadController::ChooseMapLook() {
    // A first load, or any value but 0, gives look 0; a 0 gives look 1.
    const bool wasZero = engine::PlayerPrefs::HasKey(kIdMapKey) && engine::PlayerPrefs::GetInt(kIdMapKey, -1) == 0;
    engine::PlayerPrefs::SetInt(kIdMapKey, wasZero ? 1 : 0);
    idOption = engine::PlayerPrefs::GetInt(kIdMapKey, 0);
}

void ScrollRoadController::LayStrip() {
    if (idOption < 0 || idOption >= static_cast<int>(roadTemplates.size())) {
        engine::LogError("ScrollRoadController: no road template for map look " + std::to_string(idOption) + " (" +
                         std::to_string(roadTemplates.size()) + " defined); no road is laid");
        return;
    }
    if (countSpawnRoad < 0) {
        engine::LogError("ScrollRoadController: countSpawnRoad is " + std::to_string(countSpawnRoad) +
                         ", not a segment count; no road is laid");
        return;
    }
    const engine::Prefab& road = roadTemplates[static_cast<std::size_t>(idOption)];
    for (int k = 0; k < countSpawnRoad; ++k) {
        engine::GameObject& segment = road.Instantiate(&transform());
        segment.SetActive(true);
        listRoadObject.emplace_back(segment);
    }
    // Car points are consumed in order and never read again, so room for a few strips' worth
    // lets recycling drop the used ones instead of growing the list while the level runs.
    listPointSpawnCar.reserve(static_cast<std::size_t>(kCarPointsPerSegment * (countSpawnRoad + 1) * 4));
    // With the default start of 2 and length of 22.8, the segments lie at 2, 24.8, 47.6 and so on,
    // and the first check depth is 2 + 11.4 = 13.4.
    float previousDepth = 0;
    for (std::size_t k = 0; k < listRoadObject.size(); ++k) {
        engine::GameObject* segment = listRoadObject[k].Get();
        const float depth = k == 0 ? startPosZSpawnRoad : previousDepth + maxLenghtRoad;
        if (k == 0) posZRoadCheck = startPosZSpawnRoad + maxLenghtRoad * 0.5f;
        // The position must be set before AddCarPoints runs, since that records where the points
        // stand in the world at that moment.
        segment->transform().SetLocalPosition({0, 0, depth});
        previousDepth = depth;
        AddCarPoints(*segment);
    }
}

void ScrollRoadController::AddCarPoints(const engine::GameObject& segment) {
    // When three more points would outgrow the reserved room, the used ones at the front are
    // erased. The index goes back to 0 with them, so it still names the same next point.
    if (listPointSpawnCar.size() + kCarPointsPerSegment > listPointSpawnCar.capacity() && indexPointCar > 0) {
        listPointSpawnCar.erase(listPointSpawnCar.begin(), listPointSpawnCar.begin() + indexPointCar);
        indexPointCar = 0;
    }
    for (int child = 0; child < kCarPointsPerSegment; ++child) {
        const engine::Transform* point = segment.transform().GetChild(child);
        if (point == nullptr) {
            engine::LogError("ScrollRoadController: road segment '" + segment.name() + "' lacks car point " +
                             std::to_string(child));
            continue;
        }
        // Points are used strictly in the order they are added, so one waits until all before it
        // have been used.
        listPointSpawnCar.push_back(point->position());
    }
}

void ScrollRoadController::Update() {
    const engine::Camera* camera = mainCamera.Get();
    if (camera == nullptr) return;
    const float cameraDepth = camera->transform().position().z;
    // With three segments at 2, 24.8 and 47.6, a camera at 13.4 sends the first on by 68.4 to
    // 70.4, right behind the last, and the check depth becomes 36.2. The camera's world depth and
    // the segments' local depth are held against the same mark, which fits only while this object
    // itself stands at depth 0.
    if (cameraDepth >= posZRoadCheck) {
        const float stripLength = maxLenghtRoad * static_cast<float>(countSpawnRoad);
        for (const auto& handle : listRoadObject) {
            engine::GameObject* segment = handle.Get();
            if (segment == nullptr) continue;
            engine::Vector3 local = segment->transform().localPosition();
            if (local.z > posZRoadCheck) continue;
            local.z += stripLength;
            segment->transform().SetLocalPosition(local);
            AddCarPoints(*segment);
        }
        posZRoadCheck += maxLenghtRoad;
    }
    if (indexPointCar < static_cast<int>(listPointSpawnCar.size())) {
        const engine::Vector3 point = listPointSpawnCar[static_cast<std::size_t>(indexPointCar)];
        // A point at depth 50 sends its car once the camera reaches 30. At most one car leaves per
        // frame, and the index advances even when the pool has no car to give, so that point is
        // not tried again.
        if (cameraDepth >= point.z - kCarLeadDepth) {
            SpawnCar(point);
            ++indexPointCar;
        }
    }
}

void ScrollRoadController::SpawnCar(engine::Vector3 pos) {
    typeSpawn = engine::Random::value() < 0.5f ? 2 : 1;
    // The bounds 0 and 5 cover the six entries of nameCar and have to change along with its size.
    const auto& name = nameCar[static_cast<std::size_t>(engine::Random::RangeInclusive(0, 5))];
    engine::GameObject* car = PoolerManager::Instance().GetMapObjectItem(name, TypeMapObjectItem::Car, Theme::Theme1);
    if (car == nullptr) return;
    // The sign serves the start, the heading and the stop alike: a left car starts at x = -3, is
    // turned by -90 degrees and, after a second's wait, moves to x = -2 within one second.
    const float side = typeSpawn == 1 ? -1.0f : 1.0f;
    engine::Transform& t = car->transform();
    t.SetPosition({side * kCarSideX, 0, pos.z});
    t.SetLocalRotation(engine::Quaternion::AngleAxis(side * 90.0f, engine::Vector3::up()));
    // The callback holds a handle rather than a pointer, because the car may be gone by the time
    // the tween ends.
    engine::Handle<engine::GameObject> target(car);
    engine::Tweens::MoveX(t, side * kCarStopX, 1.0f).SetDelay(1.0f).SetEase(engine::Ease::Linear).OnComplete([target] {
        if (engine::GameObject* done = target.Get()) engine::Tweens::Kill(*done);
    });
}

}  // namespace starhop
