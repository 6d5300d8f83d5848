#pragma once
// What the world renderer will draw this frame, gathered on the CPU from the engine's render
// lists: mesh instances batched by mesh and material, particle and glow billboards, and the
// camera, light, environment and bend. No GL here, so it can be measured and tested without a
// display. Its containers keep their capacity, so a running level gathers without allocating.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/material.h"
#include "engine/math.h"
#include "engine/mesh.h"

namespace platform::sdl {

// A model matrix's first three rows (column-major use: row i holds the i-th output coordinate).
struct InstanceData {
    float rows[12];
};

// The instances of a batch are instances()[first, first + count).
struct MeshBatch {
    const engine::Mesh* mesh = nullptr;
    const engine::Material* material = nullptr;
    std::size_t first = 0;
    std::size_t count = 0;
};

struct Billboard {
    float x = 0, y = 0, z = 0, size = 0;
    float r = 0, g = 0, b = 0, a = 0;
};

// Which of the renderer's effects a quality level turns on.
struct QualityChoice {
    int samples = 0;          // multisample anti-aliasing, 0 off
    float particleShare = 1;  // share of particle counts emitted
    bool shadows = false;
    bool glow = false;
};
[[nodiscard]] QualityChoice QualityFor(int level);

struct FrameEnvironment {
    engine::Vector3 lightDirection{0, -1, 0};  // the way the light travels
    engine::Color light = engine::Color::white();
    engine::Color ambient{0.35f, 0.35f, 0.4f, 1};
    engine::Color fog{0.6f, 0.7f, 0.85f, 1};
    float fogStart = 20, fogEnd = 60;
    engine::Color skyTop{0.2f, 0.35f, 0.7f, 1}, skyHorizon{0.7f, 0.8f, 0.95f, 1};
    float stars = 0;
    float bendDown = 0, bendSide = 0, bendStart = 0;
};

class WorldDrawList {
public:
    WorldDrawList();
    void Gather(const QualityChoice& quality);

    [[nodiscard]] const std::vector<MeshBatch>& opaque() const { return opaque_; }
    [[nodiscard]] const std::vector<MeshBatch>& transparent() const { return transparent_; }
    // Every batch's instances in one block: the opaque batches' first, in batch order.
    [[nodiscard]] const std::vector<InstanceData>& instances() const { return instances_; }
    // Additive billboards (sparks, glows) and covering ones (smoke), drawn after the meshes.
    [[nodiscard]] const std::vector<Billboard>& additive() const { return additive_; }
    [[nodiscard]] const std::vector<Billboard>& blended() const { return blended_; }
    [[nodiscard]] const FrameEnvironment& environment() const { return environment_; }
    [[nodiscard]] std::size_t instanceCount() const { return instanceCount_; }
    // Meshes the list refers to, kept alive while the renderer holds their GPU copies.
    [[nodiscard]] const std::vector<std::shared_ptr<const engine::Mesh>>& meshes() const { return meshes_; }

private:
    struct Pending {
        std::uint32_t batch;  // index into opaque_, or kTransparent + index into transparent_
        InstanceData rows;
    };
    static constexpr std::uint32_t kTransparent = 1u << 31;
    [[nodiscard]] std::uint32_t BatchFor(const engine::Mesh& mesh, const engine::Material& material);
    [[nodiscard]] MeshBatch& Batch(std::uint32_t key) {
        return (key & kTransparent) != 0 ? transparent_[key & ~kTransparent] : opaque_[key];
    }
    void GatherEnvironment();
    void AddGlow(const engine::Mesh& mesh, const InstanceData& rows, engine::Color emission);
    static constexpr float kMaxGlowRadius = 0.6f;
    static constexpr std::size_t kBatchesReserved = 128;
    static constexpr std::size_t kInstancesReserved = 8192;
    static constexpr std::size_t kBillboardsReserved = 2048;

    std::vector<MeshBatch> opaque_, transparent_;
    std::vector<Pending> pending_;
    std::vector<InstanceData> instances_;
    std::vector<Billboard> additive_, blended_;
    std::vector<std::shared_ptr<const engine::Mesh>> meshes_;
    FrameEnvironment environment_;
    std::size_t instanceCount_ = 0;
};

}  // namespace platform::sdl
