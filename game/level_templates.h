#pragma once
// Templates of everything a level spawns or places: map items (star, fly-cams, cars, the second
// theme's obstacle piece), effects, road segments, the finish gate. Sizes of the trigger boxes
// come from the tuning; they are what makes the level fair (see assets/level/tuning.json).
#include <memory>
#include <string>

#include "engine/animator.h"
#include "engine/prefab.h"
#include "game/level_tuning.h"

namespace starhop {
class LevelDressing;
}

namespace starhop {

class LevelTemplates {
public:
    explicit LevelTemplates(const LevelTuning& tuning);
    // With a dressing, copies get their models, materials and particles; without one they are
    // bare (what a headless check needs). The dressing must outlive the templates' copies.
    void SetDressing(LevelDressing* dressing) { dressing_ = dressing; }

    [[nodiscard]] engine::Prefab Star() const;
    [[nodiscard]] engine::Prefab Flycam(const std::string& name) const;
    [[nodiscard]] engine::Prefab Car(const std::string& name) const;
    [[nodiscard]] engine::Prefab Obstacles() const;
    // What a broken obstacle leaves behind: pieces with physics bodies, pushed away.
    [[nodiscard]] engine::Prefab BrokenPieces() const;
    [[nodiscard]] engine::Prefab Effect(const std::string& name, float seconds) const;
    // A road segment of one map look, with its three car points as children 0, 1 and 2.
    [[nodiscard]] engine::Prefab RoadSegment(const std::string& look) const;
    [[nodiscard]] engine::Prefab GateFinish() const;

    // The runner's body: hops, death, victory.
    [[nodiscard]] std::shared_ptr<const engine::AnimatorController> BodyController() const { return body_; }
    // Decorations that pulse at every hop.
    [[nodiscard]] std::shared_ptr<const engine::AnimatorController> HelixController() const { return helix_; }
    // The score progress widget.
    [[nodiscard]] std::shared_ptr<const engine::AnimatorController> ProgressController() const { return progress_; }

private:
    void DressVehicle(engine::GameObject& body, const std::string& name) const;

    const LevelTuning& tuning_;
    LevelDressing* dressing_ = nullptr;
    std::shared_ptr<engine::AnimatorController> body_;
    std::shared_ptr<engine::AnimatorController> helix_;
    std::shared_ptr<engine::AnimatorController> obstacle_;
    std::shared_ptr<engine::AnimatorController> progress_;
};

}  // namespace starhop
