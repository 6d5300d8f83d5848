#pragma once
// The level's own models, generated in code: each is a list of parts, one mesh per part, and a
// part's name picks its colour from the theme's look ("runnerBody", "carTyre", ...).
#include <memory>
#include <string>
#include <vector>

#include "engine/mesh.h"

namespace starhop {

struct ModelPart {
    std::string part;
    std::shared_ptr<const engine::Mesh> mesh;
};
using Model = std::vector<ModelPart>;

struct NamedModel {
    std::string name;
    const Model* model;
};

class LevelModels {
public:
    // Built once on first use; the meshes are shared by every level.
    [[nodiscard]] static const LevelModels& Get();

    Model runner;  // feet at the origin, 0.6 tall
    Model shadow;  // a flat disc in the xy plane, radius 6 (the runner scales it down)
    Model star;    // about the origin
    Model diamond;
    Model flycam;
    Model carSmall, truck, bus;  // wheels at y -0.32, nose toward -z
    Model obstacle;              // a barrier post about the origin
    Model brokenPiece;           // one chunk
    Model roadSegment;           // 22.8 long along z, centred on the origin
    Model gate;                  // stands on the origin, spans the road
    Model marker;                // a ring lying flat
    Model milestoneBoard;
    std::vector<Model> digits;  // 0..9, seven-segment, 0.3 tall, in the xy plane
    Model percentSign;

    // Every model with a name, for checks over all of them.
    [[nodiscard]] std::vector<NamedModel> All() const;

private:
    LevelModels();
};

// The road segment's length the road model is built for.
inline constexpr float kRoadSegmentLength = 22.8F;

}  // namespace starhop
