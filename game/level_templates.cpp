/*
 * Builds the blueprints a level copies its objects from: each prefab pairs a name with a callback
 * that creates a fresh object tree under the given parent. The constructor prepares the animation
 * controllers once, and they are shared from then on. The callbacks read the tuning and the
 * dressing when they run, not when the prefab is requested, so SetDressing has to come before the
 * first copy that should have looks. They also hold a pointer to this LevelTemplates, so it and
 * the tuning it refers to must outlive every prefab handed out.
 */
#include "game/level_templates.h"

#include "engine/game_object.h"
#include "engine/mesh_renderer.h"
#include "engine/physics.h"
#include "game/effect_lifetime.h"
#include "game/level_dressing.h"
#include "game/level_models.h"
#include "level/broken_object.h"
#include "level/car_controller.h"
#include "level/flycam_controller.h"
#include "level/move_toward.h"
#include "level/rotate.h"
#include "level/star_controller.h"

namespace starhop {

namespace {
// A trigger reports overlaps without pushing bodies apart. Center and size come straight from the
// tuning, in the local space of the object that carries the box.
void AddBox(engine::GameObject& object, const BoxValue& box) {
    auto& trigger = object.AddComponent<engine::BoxCollider>();
    trigger.isTrigger = true;
    trigger.center = box.center.v();
    trigger.size = box.size.v();
}

// A state missing from the tuning falls back to one second, so a partial clipSeconds table still
// gives every runner state a length.
float ClipSeconds(const LevelTuning& tuning, const std::string& state) {
    const auto found = tuning.runner.clipSeconds.find(state);
    return found != tuning.runner.clipSeconds.end() ? found->second : 1.0F;
}
}  // namespace

// Picks the model by substring, testing Bus before Truck, and any other name gets the small car.
// For example, "BlueTruck" gives the truck with carBlue paint, while a plain "Car" gives the small
// car in carYellow. It uses dressing_ without a null check, so call it only when a dressing is
// set.
void LevelTemplates::DressVehicle(engine::GameObject& body, const std::string& name) const {
    const LevelModels& models = LevelModels::Get();
    const Model& model = name.find("Bus") != std::string::npos     ? models.bus
                         : name.find("Truck") != std::string::npos ? models.truck
                                                                   : models.carSmall;
    const std::string paint = name.find("Blue") != std::string::npos ? "carBlue" : "carYellow";
    for (const ModelPart& part : model) {
        auto& renderer = body.AddComponent<engine::MeshRenderer>();
        renderer.mesh = part.mesh;
        // Only the carBody part takes the chosen paint; other parts use their own name as the
        // material name.
        renderer.material = dressing_->Material(part.part == "carBody" ? paint : part.part);
    }
}

LevelTemplates::LevelTemplates(const LevelTuning& tuning) : tuning_(tuning) {
    body_ = std::make_shared<engine::AnimatorController>();
    body_->name = "RunnerBody";
    for (const char* state : {"Idle", "Run", "Jump", "Arcobatic", "JumpingLong", "Dead", "Victory"}) {
        // The state is a C string, so it is wrapped in a string_view to compare the text; a bare
        // == would compare pointers. Hops and death are left as one-shot clips.
        const bool loops = std::string_view(state) == "Idle" || std::string_view(state) == "Run" ||
                           std::string_view(state) == "Victory";
        body_->states.push_back({state, ClipSeconds(tuning, state), loops});
    }
    // The last column must name one of the states added above. Each of the three hops has a row
    // that ends in Run, while no row ends in Dead or Victory, so those two are not reached through
    // this table.
    body_->transitions = {{"", "IsJump", "Jump"}, {"", "Arcobatic", "Arcobatic"}, {"", "JumpingLong", "JumpingLong"},
                          {"Jump", "", "Run"},    {"Arcobatic", "", "Run"},       {"JumpingLong", "", "Run"}};
    body_->defaultState = "Idle";

    helix_ = std::make_shared<engine::AnimatorController>();
    helix_->name = "Helix";
    helix_->states = {{"Still", 1, true}, {"ScaleAnim", 0.3F, false}};
    helix_->transitions = {{"ScaleAnim", "", "Still"}};

    obstacle_ = std::make_shared<engine::AnimatorController>();
    obstacle_->name = "Obstacle";
    // These lengths are fixed here, unlike the runner's, which come from the tuning.
    obstacle_->states = {{"Stand", 1, true}, {"Crash", 0.5F, false}};
    obstacle_->transitions = {{"", "Collision", "Crash"}};

    progress_ = std::make_shared<engine::AnimatorController>();
    progress_->name = "Progress";
    progress_->states = {{"Still", 1, true}, {"ScaleProgress", 0.2F, false}};
    progress_->transitions = {{"ScaleProgress", "", "Still"}};
}

// The trigger box sits on the root and the rotation on the Looks child, so both looks spin while
// the box stays still. StarLook and DiamondLook are created even without a dressing, which keeps
// the hierarchy the same for bare copies, and the diamond starts inactive.
engine::Prefab LevelTemplates::Star() const {
    return {"Star", [this](engine::Transform* parent) -> engine::GameObject& {
                engine::GameObject& star = engine::GameObject::Create("Star", parent);
                star.AddComponent<StarController>();
                AddBox(star, tuning_.items.star);
                engine::GameObject& looks = engine::GameObject::Create("Looks", &star.transform());
                looks.AddComponent<Rotate>().rotateVec = {0, 1, 0};
                engine::GameObject& starLook = engine::GameObject::Create("StarLook", &looks.transform());
                engine::GameObject& diamondLook = engine::GameObject::Create("DiamondLook", &looks.transform());
                diamondLook.SetActive(false);
                if (dressing_ != nullptr) {
                    dressing_->Dress(starLook, LevelModels::Get().star);
                    dressing_->Dress(diamondLook, LevelModels::Get().diamond);
                }
                return star;
            }};
}

engine::Prefab LevelTemplates::Flycam(const std::string& name) const {
    // The name is captured by value because the callback runs after this function has returned.
    return {name, [this, name](engine::Transform* parent) -> engine::GameObject& {
                engine::GameObject& flycam = engine::GameObject::Create(name, parent);
                flycam.AddComponent<FlycamController>();
                AddBox(flycam, tuning_.items.flycam);
                engine::GameObject& drone = engine::GameObject::Create("Drone", &flycam.transform());
                if (dressing_ != nullptr) {
                    dressing_->Dress(drone, LevelModels::Get().flycam);
                    dressing_->AddOccluderFade(flycam);
                }
                return flycam;
            }};
}

engine::Prefab LevelTemplates::Car(const std::string& name) const {
    return {name, [this, name](engine::Transform* parent) -> engine::GameObject& {
                engine::GameObject& car = engine::GameObject::Create(name, parent);
                car.AddComponent<CarController>();
                AddBox(car, tuning_.items.car);
                engine::GameObject& body = engine::GameObject::Create("Body", &car.transform());
                if (dressing_ != nullptr) {
                    // Runs inside the dressing check because DressVehicle relies on dressing_
                    // being set.
                    DressVehicle(body, name);
                    dressing_->AddOccluderFade(car);
                }
                return car;
            }};
}

engine::Prefab LevelTemplates::Obstacles() const {
    return {"Obstacles", [this](engine::Transform* parent) -> engine::GameObject& {
                engine::GameObject& piece = engine::GameObject::Create("Obstacles", parent);
                piece.AddComponent<MoveToward>().speedMoveToward = tuning_.items.moveTowardSpeed;
                AddBox(piece, tuning_.items.obstacles);
                engine::GameObject& model = engine::GameObject::Create("Model", &piece.transform());
                // The animator goes on the child, so the crash clip belongs to the model while
                // movement and the trigger box stay on the root.
                model.AddComponent<engine::Animator>(obstacle_);
                if (dressing_ != nullptr) dressing_->Dress(model, LevelModels::Get().obstacle);
                // Only the template is stored here; the pieces themselves are not created with the
                // obstacle.
                piece.AddComponent<BrokenObject>().piecesTemplate = BrokenPieces();
                return piece;
            }};
}

engine::Prefab LevelTemplates::BrokenPieces() const {
    return {"BrokenPieces", [this](engine::Transform* parent) -> engine::GameObject& {
                engine::GameObject& pieces = engine::GameObject::Create("BrokenPieces", parent);
                for (int k = 0; k < 4; ++k) {
                    engine::GameObject& piece =
                        engine::GameObject::Create("Piece" + std::to_string(k), &pieces.transform());
                    // Lays the four pieces out as a two by two grid, 0.1 apart. The integer
                    // division gives the row: piece 2 lands at (0, 0.1) and piece 3 at (0.1, 0.1).
                    piece.transform().SetLocalPosition(
                        {0.1F * static_cast<float>(k % 2), 0.1F * static_cast<float>(k / 2), 0});
                    piece.AddComponent<engine::Rigidbody>();
                    if (dressing_ != nullptr) dressing_->Dress(piece, LevelModels::Get().brokenPiece);
                }
                return pieces;
            }};
}

// The seconds are handed to EffectLifetime on each copy, so two prefabs of the same name can last
// for different times.
engine::Prefab LevelTemplates::Effect(const std::string& name, float seconds) const {
    return {name, [this, name, seconds](engine::Transform* parent) -> engine::GameObject& {
                engine::GameObject& effect = engine::GameObject::Create(name, parent);
                effect.AddComponent<EffectLifetime>().seconds = seconds;
                // This effect has two looks like the star does, with the diamond again starting
                // inactive. Both use the same marker model and differ only in their particles.
                if (name == "NextDestination") {
                    engine::GameObject& starLook = engine::GameObject::Create("StarLook", &effect.transform());
                    engine::GameObject& diamondLook = engine::GameObject::Create("DiamondLook", &effect.transform());
                    diamondLook.SetActive(false);
                    if (dressing_ != nullptr) {
                        dressing_->Dress(starLook, LevelModels::Get().marker);
                        dressing_->Dress(diamondLook, LevelModels::Get().marker);
                        dressing_->AddParticles(starLook, "NextDestinationStar");
                        dressing_->AddParticles(diamondLook, "NextDestinationDiamond");
                    }
                } else if (dressing_ != nullptr) {
                    dressing_->AddParticles(effect, name);
                } else {
                    // Without a dressing, an empty child is added in place of the particles.
                    engine::GameObject::Create("Particles", &effect.transform());
                }
                return effect;
            }};
}

engine::Prefab LevelTemplates::RoadSegment(const std::string& look) const {
    return {look, [this, look](engine::Transform* parent) -> engine::GameObject& {
                engine::GameObject& segment = engine::GameObject::Create(look, parent);
                // Car points start at the segment's origin and divide its length evenly. With a
                // length of 60 they sit at z 0, 20 and 40, so the last is a third short of the end
                // and the next segment's first point can continue the spacing.
                const float third = tuning_.road.maxLenghtRoad / 3;
                for (int k = 0; k < 3; ++k) {
                    engine::GameObject& point =
                        engine::GameObject::Create("CarPoint" + std::to_string(k), &segment.transform());
                    point.transform().SetLocalPosition({0, 0, third * static_cast<float>(k)});
                }
                if (dressing_ != nullptr) {
                    // After the car points: the road keeps them as children 0, 1 and 2.
                    engine::GameObject& surface = engine::GameObject::Create("Surface", &segment.transform());
                    // Stretches the model along z only, so its length follows the tuning while
                    // width and height stay unchanged. A tuned length of twice kRoadSegmentLength
                    // gives a scale of 2.
                    surface.transform().SetLocalScale({1, 1, tuning_.road.maxLenghtRoad / kRoadSegmentLength});
                    dressing_->Dress(surface, LevelModels::Get().roadSegment, look);
                }
                return segment;
            }};
}

engine::Prefab LevelTemplates::GateFinish() const {
    return {"GateFinish", [this](engine::Transform* parent) -> engine::GameObject& {
                engine::GameObject& gate = engine::GameObject::Create("GateFinish", parent);
                engine::GameObject& arch = engine::GameObject::Create("Arch", &gate.transform());
                // The arch is a child of its own, so the gate's root carries no renderer from
                // here.
                if (dressing_ != nullptr) dressing_->Dress(arch, LevelModels::Get().gate);
                return gate;
            }};
}

}  // namespace starhop
