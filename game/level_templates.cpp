#include "game/level_templates.h"

#include "engine/game_object.h"
#include "game/effect_lifetime.h"
#include "level/car_controller.h"
#include "level/flycam_controller.h"
#include "level/move_toward.h"
#include "level/rotate.h"
#include "engine/physics.h"
#include "level/broken_object.h"
#include "level/star_controller.h"

namespace starhop {

namespace {
void AddBox(engine::GameObject& object, const BoxValue& box) {
    auto& trigger = object.AddComponent<engine::BoxCollider>();
    trigger.isTrigger = true;
    trigger.center = box.center.v();
    trigger.size = box.size.v();
}

float ClipSeconds(const LevelTuning& tuning, const std::string& state) {
    const auto found = tuning.runner.clipSeconds.find(state);
    return found != tuning.runner.clipSeconds.end() ? found->second : 1.0F;
}
}  // namespace

LevelTemplates::LevelTemplates(const LevelTuning& tuning) : tuning_(tuning) {
    body_ = std::make_shared<engine::AnimatorController>();
    body_->name = "RunnerBody";
    for (const char* state : {"Idle", "Run", "Jump", "Arcobatic", "JumpingLong", "Dead", "Victory"}) {
        const bool loops = std::string_view(state) == "Idle" || std::string_view(state) == "Run" ||
                           std::string_view(state) == "Victory";
        body_->states.push_back({state, ClipSeconds(tuning, state), loops});
    }
    body_->transitions = {{"", "IsJump", "Jump"},         {"", "Arcobatic", "Arcobatic"}, {"", "JumpingLong", "JumpingLong"},
                          {"Jump", "", "Run"},            {"Arcobatic", "", "Run"},       {"JumpingLong", "", "Run"}};
    body_->defaultState = "Idle";

    helix_ = std::make_shared<engine::AnimatorController>();
    helix_->name = "Helix";
    helix_->states = {{"Still", 1, true}, {"ScaleAnim", 0.3F, false}};
    helix_->transitions = {{"ScaleAnim", "", "Still"}};

    obstacle_ = std::make_shared<engine::AnimatorController>();
    obstacle_->name = "Obstacle";
    obstacle_->states = {{"Stand", 1, true}, {"Crash", 0.5F, false}};
    obstacle_->transitions = {{"", "Collision", "Crash"}};

    progress_ = std::make_shared<engine::AnimatorController>();
    progress_->name = "Progress";
    progress_->states = {{"Still", 1, true}, {"ScaleProgress", 0.2F, false}};
    progress_->transitions = {{"ScaleProgress", "", "Still"}};
}

engine::Prefab LevelTemplates::Star() const {
    return {"Star", [this](engine::Transform* parent) -> engine::GameObject& {
                engine::GameObject& star = engine::GameObject::Create("Star", parent);
                star.AddComponent<StarController>();
                AddBox(star, tuning_.items.star);
                engine::GameObject& looks = engine::GameObject::Create("Looks", &star.transform());
                looks.AddComponent<Rotate>().rotateVec = {0, 1, 0};
                engine::GameObject::Create("StarLook", &looks.transform());
                engine::GameObject::Create("DiamondLook", &looks.transform()).SetActive(false);
                return star;
            }};
}

engine::Prefab LevelTemplates::Flycam(const std::string& name) const {
    return {name, [this, name](engine::Transform* parent) -> engine::GameObject& {
                engine::GameObject& flycam = engine::GameObject::Create(name, parent);
                flycam.AddComponent<FlycamController>();
                AddBox(flycam, tuning_.items.flycam);
                engine::GameObject::Create("Drone", &flycam.transform());
                return flycam;
            }};
}

engine::Prefab LevelTemplates::Car(const std::string& name) const {
    return {name, [this, name](engine::Transform* parent) -> engine::GameObject& {
                engine::GameObject& car = engine::GameObject::Create(name, parent);
                car.AddComponent<CarController>();
                AddBox(car, tuning_.items.car);
                engine::GameObject::Create("Body", &car.transform());
                return car;
            }};
}

engine::Prefab LevelTemplates::Obstacles() const {
    return {"Obstacles", [this](engine::Transform* parent) -> engine::GameObject& {
                engine::GameObject& piece = engine::GameObject::Create("Obstacles", parent);
                piece.AddComponent<MoveToward>().speedMoveToward = tuning_.items.moveTowardSpeed;
                AddBox(piece, tuning_.items.obstacles);
                engine::GameObject& model = engine::GameObject::Create("Model", &piece.transform());
                model.AddComponent<engine::Animator>(obstacle_);
                piece.AddComponent<BrokenObject>().piecesTemplate = BrokenPieces();
                return piece;
            }};
}

engine::Prefab LevelTemplates::BrokenPieces() const {
    return {"BrokenPieces", [](engine::Transform* parent) -> engine::GameObject& {
                engine::GameObject& pieces = engine::GameObject::Create("BrokenPieces", parent);
                for (int k = 0; k < 4; ++k) {
                    engine::GameObject& piece = engine::GameObject::Create("Piece" + std::to_string(k), &pieces.transform());
                    piece.transform().SetLocalPosition({0.1F * static_cast<float>(k % 2), 0.1F * static_cast<float>(k / 2), 0});
                    piece.AddComponent<engine::Rigidbody>();
                }
                return pieces;
            }};
}

engine::Prefab LevelTemplates::Effect(const std::string& name, float seconds) const {
    return {name, [name, seconds](engine::Transform* parent) -> engine::GameObject& {
                engine::GameObject& effect = engine::GameObject::Create(name, parent);
                effect.AddComponent<EffectLifetime>().seconds = seconds;
                if (name == "NextDestination") {
                    engine::GameObject::Create("StarLook", &effect.transform());
                    engine::GameObject::Create("DiamondLook", &effect.transform()).SetActive(false);
                } else {
                    engine::GameObject::Create("Particles", &effect.transform());
                }
                return effect;
            }};
}

engine::Prefab LevelTemplates::RoadSegment(const std::string& look) const {
    return {look, [this, look](engine::Transform* parent) -> engine::GameObject& {
                engine::GameObject& segment = engine::GameObject::Create(look, parent);
                const float third = tuning_.road.maxLenghtRoad / 3;
                for (int k = 0; k < 3; ++k) {
                    engine::GameObject& point = engine::GameObject::Create("CarPoint" + std::to_string(k), &segment.transform());
                    point.transform().SetLocalPosition({0, 0, third * static_cast<float>(k)});
                }
                return segment;
            }};
}

engine::Prefab LevelTemplates::GateFinish() const {
    return {"GateFinish", [](engine::Transform* parent) -> engine::GameObject& {
                engine::GameObject& gate = engine::GameObject::Create("GateFinish", parent);
                engine::GameObject::Create("Arch", &gate.transform());
                return gate;
            }};
}

}  // namespace starhop
