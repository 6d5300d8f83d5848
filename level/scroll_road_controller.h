#pragma once
// Lays a short strip of road segments and recycles them like a treadmill as the camera moves on,
// picks the level's map look (alternating between level loads, kept as "idmap" in the settings
// store) and sends side traffic in from the road's sides shortly before the camera reaches the
// car points the segments mark (their children 0, 1 and 2).
#include <array>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/prefab.h"
#include "level/sprite_renderer.h"

namespace starhop {

class ScrollRoadController : public engine::Component {
public:
    int countSpawnRoad = 0;
    std::vector<engine::Prefab> roadTemplates;  // per map look
    std::vector<std::string> sprBG;             // background picture per map look
    engine::Handle<SpriteRenderer> bg;
    std::vector<engine::Handle<engine::GameObject>> listRoadObject;
    float startPosZSpawnRoad = 2;
    float maxLenghtRoad = 22.8f;
    float posZRoadCheck = 0;
    engine::Handle<engine::Camera> mainCamera;  // the scene's main camera, fetched at start when not set
    int indexPointCar = 0;
    std::vector<engine::Vector3> listPointSpawnCar;
    std::array<std::string, 6> nameCar{"CarBlue", "CarYellow", "BusBlue", "BusYellow", "TruckBlue", "TruckYellow"};
    int typeSpawn = 0;  // side of the car sent last: 1 left, 2 right
    int idOption = 0;

    void Start() override;
    void Update() override;

    // Sends one side-traffic car at the depth of `pos`.
    void SpawnCar(engine::Vector3 pos);

    static constexpr const char* kIdMapKey = "idmap";
    static constexpr float kCarLeadDepth = 20;
    static constexpr float kCarSideX = 3;
    static constexpr float kCarStopX = 2;

private:
    void ChooseMapLook();
    void LayStrip();
    void AddCarPoints(const engine::GameObject& segment);
};

}  // namespace starhop
