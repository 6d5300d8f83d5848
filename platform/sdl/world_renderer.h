#pragma once
// Draws the world through the main camera: the sky, every mesh renderer (instanced: one draw
// call per mesh and material), contact shadows, particle and glow billboards, all bent by the
// scene's world bend, lit by its directional light and faded into its fog. The quality level
// picks anti-aliasing, shadows, glow and particle counts.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sdl/world_draw_list.h"

namespace engine {
class Camera;
}

namespace platform::sdl {

class WorldRenderer {
public:
    WorldRenderer() = default;
    ~WorldRenderer();
    WorldRenderer(const WorldRenderer&) = delete;
    WorldRenderer& operator=(const WorldRenderer&) = delete;

    // Needs a current GL 3.3 core context.
    [[nodiscard]] bool Init(std::string* error);
    // Clears and draws the world into the default framebuffer (through a multisampled one when
    // the quality asks for it). Without a camera only the clear colour is drawn.
    void Draw(int drawableWidth, int drawableHeight);

private:
    struct GpuMesh {
        unsigned vao = 0, vertices = 0, indices = 0;
        int indexCount = 0;
    };
    struct Program {
        unsigned id = 0;
        [[nodiscard]] int Uniform(const char* name) const;
    };

    GpuMesh& Upload(const engine::Mesh& mesh);
    void PrepareTarget(int width, int height, int samples);
    void SetShared(const Program& program, const float* viewProjection) const;
    void DrawSky(int width, int height, float horizon);
    void DrawBatches(const std::vector<MeshBatch>& batches);
    void DrawBillboards(const std::vector<Billboard>& billboards, bool additive);

    Program mesh_, billboard_, sky_;
    unsigned instanceBuffer_ = 0, billboardVao_ = 0, cornerBuffer_ = 0, billboardBuffer_ = 0, skyVao_ = 0;
    std::size_t instanceCapacity_ = 0, billboardCapacity_ = 0;
    unsigned framebuffer_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
    int targetWidth_ = 0, targetHeight_ = 0, targetSamples_ = 0;
    std::unordered_map<const engine::Mesh*, GpuMesh> gpuMeshes_;
    WorldDrawList list_;
    float viewProjection_[16]{};
    engine::Vector3 camera_, cameraRight_, cameraUp_;
    int drawCalls_ = 0;
};

// Column-major matrix that maps world points into the camera's clip space (the camera looks
// along its own +z, y up).
void CameraMatrix(const engine::Camera& camera, float* matrix);

}  // namespace platform::sdl
