#pragma once
// Gives a level's objects their look: materials by part name from the theme's colours (shared,
// so alike objects draw together), mesh renderers for a model's parts, particle layers for an
// effect, and the scene's light, sky, fog and world bend.
#include <map>
#include <memory>
#include <string>

#include "engine/game_object.h"
#include "engine/material.h"
#include "game/level_look.h"
#include "game/level_models.h"
#include "game/occluder_fade.h"

namespace starhop {

class LevelDressing {
public:
    // `skin` names the runner's colours among the look's skins (none: the theme's own). With
    // `reducedMotion` the world does not bend and effects throw fewer particles.
    LevelDressing(const LevelLook& look, const std::string& theme, const std::string& skin = {},
                  bool reducedMotion = false);

    // The material of a part; road parts take the colours of the map look `road`.
    [[nodiscard]] std::shared_ptr<const engine::Material> Material(const std::string& part,
                                                                   const std::string& road = {});
    // Adds a mesh renderer per part to `object`.
    void Dress(engine::GameObject& object, const Model& model, const std::string& road = {});
    // Makes `object` fade while it stands between the camera and the runner: every mesh renderer
    // below it (also inactive ones) with the see-through copies of its material.
    void AddOccluderFade(engine::GameObject& object);
    // Adds a child with a particle system per layer of the effect's look (none when it has none).
    void AddParticles(engine::GameObject& effect, const std::string& name) const;
    // The light, the environment and the world bend's look, on objects of the scene being built.
    void BuildEnvironment(engine::GameObject& bendHolder) const;

    [[nodiscard]] const ThemeLook& theme() const { return theme_; }

private:
    const LevelLook& look_;
    const ThemeLook& theme_;
    const std::map<std::string, std::string>* skin_ = nullptr;
    bool reducedMotion_ = false;
    std::map<std::string, std::shared_ptr<const engine::Material>> materials_;
    std::map<const engine::Material*, std::shared_ptr<const FadeSteps>> fadeSteps_;
};

}  // namespace starhop
