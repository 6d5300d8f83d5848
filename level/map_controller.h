#pragma once
// The beat map: turns the selected song's beat times into jump targets at their depths, spawns
// the items of each beat ahead of the runner, moves the next-destination marker from star to
// star, counts progress, fires the 20/40/60/80 percent milestones (a diamond and a world bend)
// and shows the Perfect/Good label.
//
// Sections: fields of the map; fields of the spawner; operations. The spawning is in
// map_controller.cpp (SpawnNextMapObjectItem); where a beat's items go, in spawn_rules.h.
#include <array>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/prefab.h"
#include "engine/ui_image.h"
#include "level/spawn_rules.h"
#include "level/sprite_renderer.h"
#include "services/singletons.h"

namespace starhop {

class PlayerController;

enum class TypeSpawnObjectItem : std::int32_t { Center = 0, Left = 1, Right = 2 };

class MapController : public SceneSingleton<MapController> {
public:
    // The map.
    engine::Handle<PlayerController> playerControl;
    bool isCheckSpawn = false;
    float posZCheck = 0;
    engine::Handle<engine::Image> imgPerfect;
    std::string perfect;
    std::string good;
    float timeCheck = 0;
    float gameSpeed = 0;
    std::vector<float> listTime;
    std::vector<float> listDistanceTime;
    std::string dataTime;
    float distanceBeat = 0;
    // Seconds of the song's audio (0 when unknown): no beat may lie past it.
    float audioLength = 0;
    std::vector<engine::Vector3> listBeatPosition;
    int indexCreateObject = 0;
    std::vector<engine::Vector3> listPositionStar;
    bool checkSpawnNextDestinationEffect = false;
    int indexStar = 0;
    engine::Handle<engine::GameObject> nextDestinationEffect;
    engine::Prefab gateFinish;
    engine::Handle<engine::GameObject> crossEndRoad;
    engine::Handle<engine::GameObject> starFallEffect;
    engine::Handle<engine::GameObject> starObject;
    int countBeat = 0;
    float percentOneBeat = 0;
    float percentBeatSpawn = 0;
    float percentGame = 0;
    engine::Handle<SpriteRenderer> displayPercentObject;
    std::vector<std::string> percentSprite;
    std::vector<float> listTimeStopPoint;
    engine::Handle<engine::GameObject> perfectEffect;
    engine::Handle<engine::GameObject> goodEffect;
    std::vector<float> cache;
    engine::Handle<engine::GameObject> curvedControl;
    float temp = 0;
    int dem = 0;
    int demdiamond = 1000;

    // The spawner.
    TypeSpawnObjectItem typeSpawnObject = TypeSpawnObjectItem::Center;
    float posYSpawnStar = 0;
    float posXSpawnObstacles = 0;
    float spaceStarObstacles = 0;
    bool isFlycam1 = false;
    // The song's safe opening (Song::safeOpeningStars): hazards are drawn as usual, so the rest of
    // the map is the same, but none is placed while the runner has met fewer stars than this (for
    // at most four beats a star).
    int safeOpeningStars = 0;
    [[nodiscard]] bool InSafeOpening() const;
    std::string nameFlycamSpawn;
    std::array<std::string, 5> nameCar{"CarBlue", "CarYellow", "TruckBlue", "TruckYellow", "BusBlue"};
    StarPath starPath;

    // What went wrong building the map (bad beat data); empty when the map is built.
    std::string buildError;

    void Start() override;
    void Update() override;

    void GeneratorMap();
    void SetData(std::string data, float speed);
    void SpawnNextMapObjectItem();
    void SetSpritePercentForDisplayPercentObject(int percent, engine::Vector3 pos);
    void RandomGoodOrPerfectEffect(int a);
    // Bursts the world effect of a judgement (a = 0 Perfect, else Good) where the runner met
    // the star, beside the HUD's label; a burst still playing starts again there.
    void PlayJudgementEffect(int a, engine::Vector3 at);
    void SetPossitionNextDestinationEffect(int index);
    // The gate copied at map build, if any.
    [[nodiscard]] engine::GameObject* finishGate() const { return finishGate_.Get(); }

private:
    bool GetListTimeSongData();
    void SpawnTheme1(engine::Vector3 beat, int index);
    void SpawnTheme2(engine::Vector3 beat);
    engine::Routine Curved(int times, float j);
    engine::Routine HideLabel();

    engine::Handle<engine::GameObject> finishGate_;
};

}  // namespace starhop
