/*
 * Turns the engine's render lists into flat arrays that a renderer can upload as they are. Gather
 * drives the work: it resets the counts, reads the environment, walks the mesh renderers into
 * pending_ while counting per batch, then uses those counts to place each batch's instances side
 * by side. Batches outlive a call, so a scene that repeats its meshes and materials adds no new
 * ones. Glows and particles share the same billboard lists.
 */
#include "platform/sdl/world_draw_list.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/light.h"
#include "engine/mesh_renderer.h"
#include "engine/particle_system.h"
#include "engine/render_list.h"
#include "engine/world_bend.h"

namespace platform::sdl {

namespace {
// The columns are the rotated, scaled axes and each row ends with the translation. With scale 2
// and no rotation, the local point (1, 0, 0) lands 2 units along x from the position.
InstanceData ModelRows(const engine::Transform& t) {
    const engine::Quaternion r = t.rotation();
    const engine::Vector3 s = t.lossyScale();
    const engine::Vector3 p = t.position();
    const engine::Vector3 x = r * engine::Vector3{s.x, 0, 0};
    const engine::Vector3 y = r * engine::Vector3{0, s.y, 0};
    const engine::Vector3 z = r * engine::Vector3{0, 0, s.z};
    return {{x.x, y.x, z.x, p.x, x.y, y.y, z.y, p.y, x.z, y.z, z.z, p.z}};
}
}  // namespace

// A soft halo around a small glowing thing (stars, lenses, lamps); long glowing strips such as
// lane marks would cover the screen, so they get none.
void WorldDrawList::AddGlow(const engine::Mesh& mesh, const InstanceData& rows, engine::Color emission) {
    const float* m = rows.rows;
    // Adding an axis's absolute parts gives at least its length, and more when it is turned: a
    // unit axis at 45 degrees counts as about 1.41. The z axis is not counted.
    const float scale = std::max(
        {std::fabs(m[0]) + std::fabs(m[4]) + std::fabs(m[8]), std::fabs(m[1]) + std::fabs(m[5]) + std::fabs(m[9])});
    const float radius = mesh.BoundsRadius() * scale;
    if (radius > kMaxGlowRadius) return;
    // The glow sits at the centre of the mesh's bounds, which need not be the object's origin, so
    // the centre goes through the full matrix.
    const engine::Vector3 c = (mesh.boundsMin + mesh.boundsMax) * 0.5f;
    additive_.push_back({m[0] * c.x + m[1] * c.y + m[2] * c.z + m[3], m[4] * c.x + m[5] * c.y + m[6] * c.z + m[7],
                         m[8] * c.x + m[9] * c.y + m[10] * c.z + m[11], radius * 1.8f, emission.r, emission.g,
                         emission.b, 0.5f});
}

// Levels outside 0 to 4, negative ones included, get the same choice as level 4.
QualityChoice QualityFor(int level) {
    switch (level) {
        case 0: return {0, 0.25f, false, false};
        case 1: return {0, 0.5f, false, false};
        case 2: return {0, 0.75f, true, false};
        case 3: return {2, 1, true, false};
        case 4: return {4, 1, true, true};
        default: return {4, 1, true, true};
    }
}

// Matches by address alone and does not read through the stored pointers. The key's top bit tells
// which list the index belongs to: the third transparent batch is kTransparent + 2.
std::uint32_t WorldDrawList::BatchFor(const engine::Mesh& mesh, const engine::Material& material) {
    std::vector<MeshBatch>& batches = material.transparent ? transparent_ : opaque_;
    const std::uint32_t tag = material.transparent ? kTransparent : 0;
    for (std::size_t k = 0; k < batches.size(); ++k) {
        if (batches[k].mesh == &mesh && batches[k].material == &material) return tag | static_cast<std::uint32_t>(k);
    }
    batches.push_back({&mesh, &material, 0, 0});
    return tag | static_cast<std::uint32_t>(batches.size() - 1);
}

void WorldDrawList::GatherEnvironment() {
    // Starting from the defaults keeps a removed light, environment or bend from lingering. Where
    // several exist, the first in its list counts.
    environment_ = FrameEnvironment{};
    const auto& lights = engine::RenderList<engine::Light>::All();
    if (!lights.empty()) {
        const engine::Light& light = *lights.front();
        environment_.lightDirection = light.transform().forward();
        const float i = light.intensity;
        environment_.light = {light.color.r * i, light.color.g * i, light.color.b * i, 1};
    }
    const auto& environments = engine::RenderList<engine::Environment>::All();
    if (!environments.empty()) {
        const engine::Environment& e = *environments.front();
        environment_.ambient = e.ambient;
        environment_.fog = e.fogColor;
        environment_.fogStart = e.fogStart;
        // The gap keeps the shaders' fog division away from zero when both distances are equal.
        environment_.fogEnd = std::max(e.fogEnd, e.fogStart + 0.01f);
        environment_.skyTop = e.skyTop;
        environment_.skyHorizon = e.skyHorizon;
        environment_.stars = e.skyStars;
    }
    const auto& bends = engine::RenderList<engine::WorldBend>::All();
    if (!bends.empty()) {
        environment_.bendDown = bends.front()->Down();
        environment_.bendSide = bends.front()->Side();
        environment_.bendStart = bends.front()->startDistance;
    }
}

WorldDrawList::WorldDrawList() {
    // Room for a busy level from the start, so that a running level gathers without allocating.
    opaque_.reserve(kBatchesReserved);
    pending_.reserve(kInstancesReserved);
    instances_.reserve(kInstancesReserved);
    transparent_.reserve(kBatchesReserved);
    meshes_.reserve(kBatchesReserved);
    additive_.reserve(kBillboardsReserved);
    blended_.reserve(kBillboardsReserved);
}

void WorldDrawList::Gather(const QualityChoice& quality) {
    // The counts go to zero but the batches stay, so a batch may be empty this time and whoever
    // draws has to skip it.
    for (MeshBatch& batch : opaque_) batch.count = 0;
    for (MeshBatch& batch : transparent_) batch.count = 0;
    pending_.clear();
    additive_.clear();
    blended_.clear();
    instanceCount_ = 0;
    GatherEnvironment();

    for (const engine::MeshRenderer* renderer : engine::RenderList<engine::MeshRenderer>::All()) {
        if (!renderer->mesh || !renderer->material) continue;
        const engine::Material& material = *renderer->material;
        if (material.shadow && !quality.shadows) continue;
        const std::uint32_t key = BatchFor(*renderer->mesh, material);
        // BatchFor may grow the vector and move its batches, so the reference is taken after that
        // call and not kept past this renderer.
        MeshBatch& batch = Batch(key);
        // A zero count marks the batch's first instance in this call, which limits the search
        // through meshes_ to once per batch.
        if (batch.count == 0 && std::find(meshes_.begin(), meshes_.end(), renderer->mesh) == meshes_.end()) {
            meshes_.push_back(renderer->mesh);
        }
        const InstanceData rows = ModelRows(renderer->transform());
        pending_.push_back({key, rows});
        ++batch.count;
        ++instanceCount_;
        if (quality.glow && material.emission.a > 0 &&
            (material.emission.r + material.emission.g + material.emission.b) > 0.2f) {
            AddGlow(*renderer->mesh, rows, material.emission);
        }
    }

    // Lay the instances out batch by batch (a counting sort keeps each batch's gather order).
    std::size_t next = 0;
    // With counts 3, 0 and 2 the batches start at 0, 3 and 3, and next ends at 5, the total to lay
    // out.
    for (MeshBatch& batch : opaque_) {
        batch.first = next;
        next += batch.count;
    }
    for (MeshBatch& batch : transparent_) {
        batch.first = next;
        next += batch.count;
    }
    instances_.resize(next);
    // The count now serves as the batch's write position and is back at its full value after the
    // loop.
    for (MeshBatch& batch : opaque_) batch.count = 0;
    for (MeshBatch& batch : transparent_) batch.count = 0;
    for (const Pending& p : pending_) {
        MeshBatch& batch = Batch(p.batch);
        instances_[batch.first + batch.count++] = p.rows;
    }

    for (const engine::ParticleSystem* system : engine::RenderList<engine::ParticleSystem>::All()) {
        std::vector<Billboard>& out = system->additive ? additive_ : blended_;
        for (const engine::Particle& particle : system->particles()) {
            const float life = particle.age / particle.lifetime;
            const engine::Vector3 at = system->WorldPosition(particle);
            const engine::Color c = system->ColorAt(life);
            out.push_back({at.x, at.y, at.z, system->SizeAt(life), c.r, c.g, c.b, c.a});
        }
    }
}

}  // namespace platform::sdl
