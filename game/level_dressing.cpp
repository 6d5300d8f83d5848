/*
 * Turns the texts and numbers of a level look into engine objects. The constructor picks the theme
 * and skin once; Dress then asks Material for each model part, and Material fills a cache keyed by
 * part name, so a later request returns the same pointer. AddOccluderFade builds on that: it
 * collects the renderers Dress has already added and keeps fade steps per material in a second
 * cache, so it has to run after Dress. AddParticles and BuildEnvironment touch neither cache and
 * read the look directly.
 */
#include "game/level_dressing.h"

#include "engine/light.h"
#include "engine/mesh_renderer.h"
#include "engine/particle_system.h"
#include "engine/world_bend.h"

namespace starhop {

namespace {
// The parts coloured by a map look instead of the theme's flat colour table. Material uses this
// test twice, for the cache key and for the colour source, so a new road part needs both this list
// and a colour case there.
bool IsRoadPart(const std::string& part) {
    return part == "roadSurface" || part == "laneMark" || part == "roadEdge" || part == "roadShoulder";
}

const std::string* Find(const std::map<std::string, std::string>& map, const std::string& key) {
    const auto found = map.find(key);
    return found != map.end() ? &found->second : nullptr;
}
}  // namespace

// Keeps references and a pointer into `look`, so the look must outlive this object. A skin name
// the look does not know leaves skin_ null, and the theme's colours then apply.
LevelDressing::LevelDressing(const LevelLook& look, const std::string& theme, const std::string& skin,
                             bool reducedMotion)
    : look_(look), theme_(look.Theme(theme)), reducedMotion_(reducedMotion) {
    if (const auto found = look.skins.find(skin); found != look.skins.end()) skin_ = &found->second;
}

std::shared_ptr<const engine::Material> LevelDressing::Material(const std::string& part, const std::string& road) {
    // With road "City", "roadSurface" is cached as "City.roadSurface", while "star" stays "star"
    // whatever the road, so parts off the road are shared between map looks.
    const std::string key = IsRoadPart(part) ? road + "." + part : part;
    if (const auto found = materials_.find(key); found != materials_.end()) return found->second;
    auto material = std::make_shared<engine::Material>();
    material->name = key;
    if (IsRoadPart(part)) {
        // A road name the theme lacks gets RoadLook's default colours instead of failing.
        const auto found = theme_.roads.find(road);
        const RoadLook roadLook = found != theme_.roads.end() ? found->second : RoadLook{};
        const std::string& colour = part == "roadSurface" ? roadLook.surface
                                    : part == "laneMark"  ? roadLook.laneMark
                                    : part == "roadEdge"  ? roadLook.edge
                                                          : roadLook.shoulder;
        material->color = ColorOf(colour);
        if (part == "laneMark" || part == "roadEdge") material->emission = ColorOf(roadLook.laneGlow);
    } else {
        // The skin wins part by part: one that names just some parts leaves the rest to the theme.
        // If neither names the part, the material keeps its own default colour. Glow comes from
        // the theme alone, even for a part the skin recolours.
        const std::string* worn = skin_ != nullptr ? Find(*skin_, part) : nullptr;
        if (const std::string* colour = worn != nullptr ? worn : Find(theme_.colors, part))
            material->color = ColorOf(*colour);
        if (const std::string* glow = Find(theme_.emission, part)) material->emission = ColorOf(*glow);
    }
    // An alpha of "ff" parses to exactly 1 and stays opaque; "fe" gives 254/255, about 0.996, and
    // counts as transparent.
    material->transparent = material->color.a < 0.999F;
    material->shadow = part == "shadow";
    materials_.emplace(key, material);
    return material;
}

void LevelDressing::Dress(engine::GameObject& object, const Model& model, const std::string& road) {
    for (const ModelPart& part : model) {
        auto& renderer = object.AddComponent<engine::MeshRenderer>();
        renderer.mesh = part.mesh;
        renderer.material = Material(part.part, road);
    }
}

void LevelDressing::AddOccluderFade(engine::GameObject& object) {
    std::vector<engine::MeshRenderer*> renderers;
    object.GetComponentsInChildren(renderers, true);
    auto& fade = object.AddComponent<OccluderFade>();
    for (engine::MeshRenderer* renderer : renderers) {
        if (!renderer->material) continue;
        // A reference into the map, so the assignment below fills the cache entry itself.
        // Renderers that share a material also share one set of steps.
        std::shared_ptr<const FadeSteps>& steps = fadeSteps_[renderer->material.get()];
        if (!steps) steps = std::make_shared<const FadeSteps>(MakeFadeSteps(renderer->material));
        fade.parts.push_back({engine::Handle<engine::MeshRenderer>(renderer), steps});
    }
}

void LevelDressing::AddParticles(engine::GameObject& effect, const std::string& name) const {
    const auto found = look_.effects.find(name);
    if (found == look_.effects.end()) return;
    int index = 0;
    for (const ParticleLook& layer : found->second) {
        engine::GameObject& holder =
            engine::GameObject::Create("Particles" + std::to_string(index++), &effect.transform());
        auto& system = holder.AddComponent<engine::ParticleSystem>();
        // Keeps the burst inside the system's running time: a duration of 0.2 with a delay of 0.5
        // becomes 0.501.
        system.duration = std::max(layer.duration, layer.delay + 1e-3F);
        // Reduced motion: a third of the particles, enough to see what happened.
        const int share = reducedMotion_ ? 3 : 1;
        // Integer division could wipe out a small burst, so the result is raised to 1: with a
        // share of 3, a burst of 10 becomes 3 and a burst of 2 still throws one particle.
        if (layer.burst > 0) system.bursts.push_back({layer.delay, std::max(layer.burst / share, 1)});
        system.rateOverTime = layer.rate / static_cast<float>(share);
        system.lifetime = layer.lifetime;
        system.speedMin = layer.speedMin;
        system.speedMax = layer.speedMax;
        system.direction = layer.direction.v();
        system.spreadDegrees = layer.spread;
        system.shapeRadius = layer.radius;
        system.gravity = {0, layer.gravity, 0};
        system.drag = layer.drag;
        system.startSize = layer.size;
        system.endSize = layer.endSize;
        system.startColor = ColorOf(layer.start);
        system.endColor = ColorOf(layer.end);
        system.additive = layer.additive;
        system.space = layer.local ? engine::ParticleSpace::Local : engine::ParticleSpace::World;
        // Shrinks with the same share, 64 becoming 21, and a limit of 0 is raised to 1.
        system.maxParticles = std::max(layer.maxParticles / share, 1);
    }
}

void LevelDressing::BuildEnvironment(engine::GameObject& bendHolder) const {
    const EnvironmentLook& e = theme_.environment;
    engine::GameObject& sun = engine::GameObject::Create("Directional Light");
    sun.transform().SetEulerAngles(e.lightAngles.v());
    auto& light = sun.AddComponent<engine::Light>();
    light.color = ColorOf(e.light);
    light.intensity = e.lightIntensity;
    auto& environment = sun.AddComponent<engine::Environment>();
    environment.ambient = ColorOf(e.ambient);
    environment.fogColor = ColorOf(e.fog);
    environment.fogStart = e.fogStart;
    environment.fogEnd = e.fogEnd;
    environment.skyTop = ColorOf(e.skyTop);
    environment.skyHorizon = ColorOf(e.skyHorizon);
    environment.skyStars = e.stars;
    // The bend is set only if the holder already carries a WorldBend; the light and sky are
    // created either way.
    if (auto* bend = bendHolder.GetComponent<engine::WorldBend>()) {
        // Reduced motion: a flat world that neither falls away nor swings.
        const float scale = reducedMotion_ ? 0.0F : 1.0F;
        bend->baseDown = theme_.bend.baseDown * scale;
        bend->downPerUnit = theme_.bend.downPerUnit * scale;
        bend->sidePerUnit = theme_.bend.sidePerUnit * scale;
        bend->startDistance = theme_.bend.startDistance;
    }
}

}  // namespace starhop
