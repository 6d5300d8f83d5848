/*
 * Draws one frame of the world with OpenGL from the lists that WorldDrawList gathers. Init must
 * succeed first, since it links the programs and makes the shared buffers; Draw then picks the
 * target, gathers, clears, and paints sky, opaque meshes, transparent meshes and billboards in
 * that order. Meshes are copied to the GPU the first time a batch needs them and kept until
 * destruction, while instances and billboards are rewritten each frame into buffers that grow. The
 * helpers lean on GL state left by their caller, such as the current program and depth settings,
 * so their order matters.
 */
#include "platform/sdl/world_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/camera.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/quality_settings.h"
#include "engine/render_stats.h"
#include "engine/transform.h"
#include "platform/sdl/gl_program.h"
#include "platform/sdl/world_shaders.h"

namespace platform::sdl {

namespace {
constexpr GLuint kNoBuffer = 0;

const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

void Uniform3(int location, engine::Color c) { glUniform3f(location, c.r, c.g, c.b); }

// Leaves the buffer bound, which the callers' glBufferSubData relies on. Growing drops the old
// contents, so callers must write everything again. Capacity at least doubles to keep
// reallocations rare: 1000 bytes asked to hold 1100 become 2000.
void GrowBuffer(GLuint buffer, std::size_t bytes, std::size_t& capacity) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    if (bytes > capacity) {
        capacity = std::max(bytes, capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
}
}  // namespace

// Builds the view matrix from the inverse rotation and the position, then multiplies it by a
// perspective projection written out by hand. The result goes to m column by column, as
// glUniformMatrix4fv expects without transposing.
void CameraMatrix(const engine::Camera& camera, float* m) {
    const engine::Transform& t = camera.transform();
    const engine::Quaternion inverse = t.rotation().Inverse();
    const engine::Vector3 cx = inverse * engine::Vector3{1, 0, 0};
    const engine::Vector3 cy = inverse * engine::Vector3{0, 1, 0};
    const engine::Vector3 cz = inverse * engine::Vector3{0, 0, 1};
    const engine::Vector3 p = t.position();
    // The field of view is vertical and in degrees: 90 gives a tangent of 1, so sy is 1 and sx is
    // 1 / aspect.
    const float tanHalf = std::tan(camera.fieldOfView * 0.5f * engine::mathf::Deg2Rad);
    const float sx = 1 / (tanHalf * camera.aspect());
    const float sy = 1 / tanHalf;
    const float n = camera.nearClipPlane;
    const float f = camera.farClipPlane;
    // Together a and b send the near plane to depth -1 and the far plane to +1 after the division
    // by w. With n = 1 and f = 3 they are 2 and -3: z = 1 gives -1 / 1, and z = 3 gives 3 / 3. The
    // planes must differ.
    const float a = (f + n) / (f - n);
    const float b = -2 * f * n / (f - n);
    const float row[3][3] = {{cx.x, cy.x, cz.x}, {cx.y, cy.y, cz.y}, {cx.z, cy.z, cz.z}};
    float view[3][4];
    for (int r = 0; r < 3; ++r) {
        view[r][0] = row[r][0];
        view[r][1] = row[r][1];
        view[r][2] = row[r][2];
        // The camera's position is rotated before it is subtracted, so that the camera itself ends
        // up at the view's origin.
        view[r][3] = -(row[r][0] * p.x + row[r][1] * p.y + row[r][2] * p.z);
    }
    for (int c = 0; c < 4; ++c) {
        m[c * 4 + 0] = sx * view[0][c];
        m[c * 4 + 1] = sy * view[1][c];
        m[c * 4 + 2] = a * view[2][c] + (c == 3 ? b : 0);
        // w is the view depth itself, not its negative as in the usual OpenGL matrix, because this
        // camera looks along +z.
        m[c * 4 + 3] = view[2][c];
    }
}

// GL returns -1 for a name the linked program does not use, and the glUniform calls ignore that
// location, so a uniform dropped by the GLSL compiler does no harm.
int WorldRenderer::Program::Uniform(const char* name) const { return glGetUniformLocation(id, name); }

// The GL context must still be current here. Handles that are zero are skipped, so an object whose
// Init was never called makes no GL calls.
WorldRenderer::~WorldRenderer() {
    for (auto& [mesh, gpu] : gpuMeshes_) {
        glDeleteVertexArrays(1, &gpu.vao);
        glDeleteBuffers(1, &gpu.vertices);
        glDeleteBuffers(1, &gpu.indices);
    }
    for (GLuint buffer : {instanceBuffer_, cornerBuffer_, billboardBuffer_}) {
        if (buffer != kNoBuffer) glDeleteBuffers(1, &buffer);
    }
    for (GLuint vao : {billboardVao_, skyVao_}) {
        if (vao != 0) glDeleteVertexArrays(1, &vao);
    }
    if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
    for (GLuint rb : {colorBuffer_, depthBuffer_}) {
        if (rb != 0) glDeleteRenderbuffers(1, &rb);
    }
    for (const Program* p : {&mesh_, &billboard_, &sky_}) {
        if (p->id != 0) glDeleteProgram(p->id);
    }
}

// On failure it returns at once, and the destructor frees the programs linked so far. The Bend and
// Fog snippets stand before the main functions that call them, as GLSL needs a function declared
// before its use.
bool WorldRenderer::Init(std::string* error) {
    mesh_.id = LinkProgram({shaders::kBend, shaders::kFog, shaders::kMeshVertex},
                           {shaders::kFog, shaders::kMeshFragment}, error);
    if (mesh_.id == 0) return false;
    billboard_.id =
        LinkProgram({shaders::kBend, shaders::kBillboardVertex}, {shaders::kFog, shaders::kBillboardFragment}, error);
    if (billboard_.id == 0) return false;
    sky_.id = LinkProgram({shaders::kSkyVertex}, {shaders::kSkyFragment}, error);
    if (sky_.id == 0) return false;

    glGenBuffers(1, &instanceBuffer_);
    // This vertex array gets no attributes, since the sky's shader makes its own corners, but the
    // core profile still demands a bound one for drawing.
    glGenVertexArrays(1, &skyVao_);

    glGenVertexArrays(1, &billboardVao_);
    glBindVertexArray(billboardVao_);
    glGenBuffers(1, &cornerBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer_);
    // Corners in triangle strip order, shared by all billboards; they run from -1 to 1, so a
    // billboard's size is half its width.
    const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, Offset(0));
    glGenBuffers(1, &billboardBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, billboardBuffer_);
    constexpr auto stride = static_cast<GLsizei>(sizeof(Billboard));
    glEnableVertexAttribArray(1);
    // The vertex array remembers the buffer's name and not its storage, so these pointers stay
    // good when GrowBuffer reallocates it. A divisor of 1 moves on once per billboard instead of
    // once per corner.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Billboard, x)));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Billboard, r)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    return true;
}

// The cache goes by the mesh's address, which works because list_ keeps the meshes it has gathered
// alive, so an address is not reused. Vertices changed after the first upload are not sent again.
// The returned reference survives later insertions, as unordered_map does not move its elements.
WorldRenderer::GpuMesh& WorldRenderer::Upload(const engine::Mesh& mesh) {
    if (const auto found = gpuMeshes_.find(&mesh); found != gpuMeshes_.end()) return found->second;
    GpuMesh gpu;
    std::vector<float> interleaved;
    interleaved.reserve(mesh.positions.size() * 6);
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        // The mesh needs a normal for each position; the index is not checked.
        const engine::Vector3 p = mesh.positions[i], n = mesh.normals[i];
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    glGenVertexArrays(1, &gpu.vao);
    glBindVertexArray(gpu.vao);
    glGenBuffers(1, &gpu.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), Offset(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), Offset(3 * sizeof(float)));
    glGenBuffers(1, &gpu.indices);
    // The index buffer binding belongs to the vertex array, so it has to happen while gpu.vao is
    // bound and must not be undone before that array is released.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    gpu.indexCount = static_cast<int>(mesh.indices.size());
    // Locations 2 to 4 take the three rows of the model matrix, one set per instance. Their
    // pointers are missing here because DrawBatches sets them for each batch.
    for (GLuint k = 0; k < 3; ++k) {
        glEnableVertexAttribArray(2 + k);
        glVertexAttribDivisor(2 + k, 1);
    }
    glBindVertexArray(0);
    return gpuMeshes_.emplace(&mesh, gpu).first->second;
}

void WorldRenderer::PrepareTarget(int width, int height, int samples) {
    if (samples > 0) {
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        // Clamping comes before the comparison below: if 8 are asked and the driver allows 4, 4 is
        // stored and matches next frame, so the target is not rebuilt each time.
        samples = std::min(samples, static_cast<int>(most));
    }
    if (samples == targetSamples_ && width == targetWidth_ && height == targetHeight_) return;
    if (framebuffer_ != 0) {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(1, &colorBuffer_);
        glDeleteRenderbuffers(1, &depthBuffer_);
        framebuffer_ = colorBuffer_ = depthBuffer_ = 0;
    }
    targetWidth_ = width;
    targetHeight_ = height;
    targetSamples_ = samples;
    // Without multisampling framebuffer_ stays 0, which is the window's own framebuffer, so Draw
    // can bind it either way and skip the final copy.
    if (samples <= 1) return;
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glGenRenderbuffers(1, &colorBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    // Colour and depth need the same sample count and size, or the framebuffer would not be
    // complete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        engine::LogWarning("desktop: no multisampled framebuffer; drawing without anti-aliasing");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer_);
        framebuffer_ = 0;
        targetSamples_ = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The glUniform calls write to the current program, so the caller must have made this same program
// current with glUseProgram.
void WorldRenderer::SetShared(const Program& program, const float* viewProjection) const {
    const FrameEnvironment& e = list_.environment();
    glUniformMatrix4fv(program.Uniform("uViewProjection"), 1, GL_FALSE, viewProjection);
    glUniform3f(program.Uniform("uCamera"), camera_.x, camera_.y, camera_.z);
    glUniform3f(program.Uniform("uBend"), e.bendDown, e.bendSide, e.bendStart);
    Uniform3(program.Uniform("uFogColor"), e.fog);
    glUniform2f(program.Uniform("uFog"), e.fogStart, e.fogEnd);
}

// One triangle covers the screen. The horizon is a height from 0 at the bottom to 1 at the top.
// Depth writes are off so that the sky cannot hide the meshes drawn after it.
void WorldRenderer::DrawSky(int width, int height, float horizon) {
    const FrameEnvironment& e = list_.environment();
    glUseProgram(sky_.id);
    Uniform3(sky_.Uniform("uSkyTop"), e.skyTop);
    Uniform3(sky_.Uniform("uSkyHorizon"), e.skyHorizon);
    glUniform1f(sky_.Uniform("uHorizon"), horizon);
    glUniform1f(sky_.Uniform("uStars"), e.stars);
    glUniform2f(sky_.Uniform("uPixels"), static_cast<float>(width), static_cast<float>(height));
    glBindVertexArray(skyVao_);
    glDepthMask(GL_FALSE);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    ++drawCalls_;
}

// Expects the mesh program to be current and the instance buffer to hold this frame's instances.
void WorldRenderer::DrawBatches(const std::vector<MeshBatch>& batches) {
    const int color = mesh_.Uniform("uColor");
    const int emission = mesh_.Uniform("uEmission");
    for (const MeshBatch& batch : batches) {
        if (batch.count == 0) continue;
        GpuMesh& gpu = Upload(*batch.mesh);
        glBindVertexArray(gpu.vao);
        // This must follow Upload, which binds other buffers when it meets a new mesh; the
        // pointers below take whatever buffer is bound.
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        // GL 3.3 has no base instance for draws, so the pointers are moved to the batch's start
        // instead. With 48 bytes per instance, a batch whose first is 3 starts at 144 and its rows
        // lie at 144, 160 and 176.
        const std::size_t base = batch.first * sizeof(InstanceData);
        for (GLuint k = 0; k < 3; ++k) {
            glVertexAttribPointer(2 + k, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  Offset(base + k * 4 * sizeof(float)));
        }
        const engine::Material& m = *batch.material;
        glUniform4f(color, m.color.r, m.color.g, m.color.b, m.color.a);
        glUniform3f(emission, m.emission.r, m.emission.g, m.emission.b);
        glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, Offset(0),
                                static_cast<GLsizei>(batch.count));
        ++drawCalls_;
    }
}

// Needs the billboard program current with its shared uniforms set. An empty list costs no draw
// call.
void WorldRenderer::DrawBillboards(const std::vector<Billboard>& billboards, bool additive) {
    if (billboards.empty()) return;
    GrowBuffer(billboardBuffer_, billboards.size() * sizeof(Billboard), billboardCapacity_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(billboards.size() * sizeof(Billboard)),
                    billboards.data());
    glUniform1f(billboard_.Uniform("uAdditive"), additive ? 1.0f : 0.0f);
    if (additive) {
        // The shader has already multiplied the colour by its strength, so it is added as it is.
        // Sums do not depend on order, so these billboards need no sorting.
        glBlendFunc(GL_ONE, GL_ONE);
    } else {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glBindVertexArray(billboardVao_);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(billboards.size()));
    ++drawCalls_;
}

void WorldRenderer::Draw(int width, int height) {
    drawCalls_ = 0;
    const QualityChoice quality = QualityFor(engine::QualitySettings::GetQualityLevel());
    engine::ParticleSystem::SetSimulated(true, quality.particleShare);
    const engine::Camera* camera = engine::Camera::main();
    // Without a camera there is just a clear, so no multisampled target is kept for it.
    PrepareTarget(width, height, camera != nullptr ? quality.samples : 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width, height);
    // Gathering comes before the clear because the clear colour is this frame's fog colour.
    list_.Gather(quality);
    const FrameEnvironment& e = list_.environment();
    glClearColor(e.fog.r, e.fog.g, e.fog.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    engine::RenderStats& stats = engine::RenderStats::last();
    if (camera != nullptr) {
        CameraMatrix(*camera, viewProjection_);
        const engine::Transform& t = camera->transform();
        camera_ = t.position();
        cameraRight_ = t.right();
        cameraUp_ = t.up();
        // Where the bent road meets the sky on screen: a far point straight ahead at road level.
        const float far = e.fogEnd;
        // The same curve as Bend in the shaders, for a road at height 0, so the two must change
        // together. With bendStart 10, fogEnd 60 and bendDown 0.001, d is 50 and the road has
        // dropped 2.5.
        const float d = std::max(far - e.bendStart, 0.0f);
        const float px = camera_.x, py = -e.bendDown * d * d, pz = camera_.z + far;
        const float* m = viewProjection_;
        const float clipY = m[1] * px + m[5] * py + m[9] * pz + m[13];
        const float clipW = m[3] * px + m[7] * py + m[11] * pz + m[15];
        // Turns clip space into screen height: a ratio of 0.2 becomes 0.6. A point that is not in
        // front of the camera gives no usable ratio, so the middle of the screen is taken.
        const float horizon = clipW > 0 ? engine::mathf::Clamp01(clipY / clipW * 0.5f + 0.5f) : 0.5f;

        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        DrawSky(width, height, horizon);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // The camera maps world +x to the screen's right while looking along +z, which mirrors
        // the world: outward, counter-clockwise triangles arrive clockwise on screen.
        glFrontFace(GL_CW);

        const std::vector<InstanceData>& instances = list_.instances();
        if (!instances.empty()) {
            // One upload serves both DrawBatches calls below, as opaque and transparent instances
            // share the block.
            GrowBuffer(instanceBuffer_, instances.size() * sizeof(InstanceData), instanceCapacity_);
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances.size() * sizeof(InstanceData)),
                            instances.data());
        }
        glUseProgram(mesh_.id);
        SetShared(mesh_, viewProjection_);
        // The environment stores the way the light travels, while the shader's dot product needs
        // the direction toward it.
        const engine::Vector3 toLight = -e.lightDirection;
        glUniform3f(mesh_.Uniform("uToLight"), toLight.x, toLight.y, toLight.z);
        Uniform3(mesh_.Uniform("uLightColor"), e.light);
        Uniform3(mesh_.Uniform("uAmbient"), e.ambient);
        DrawBatches(list_.opaque());
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent meshes are still tested against the opaque ones' depth but write none, so
        // they do not cut holes into each other or into the billboards.
        glDepthMask(GL_FALSE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pulls these surfaces slightly toward the viewer, so that one lying flat on an opaque
        // surface does not flicker against it.
        glPolygonOffset(-1, -1);
        DrawBatches(list_.transparent());
        glDisable(GL_POLYGON_OFFSET_FILL);
        // Billboards are drawn without culling, so their winding on screen does not matter.
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);

        glUseProgram(billboard_.id);
        SetShared(billboard_, viewProjection_);
        glUniform3f(billboard_.Uniform("uRight"), cameraRight_.x, cameraRight_.y, cameraRight_.z);
        glUniform3f(billboard_.Uniform("uUp"), cameraUp_.x, cameraUp_.y, cameraUp_.z);
        // Covering billboards go first, so that the glows add their light on top instead of being
        // painted over.
        DrawBillboards(list_.blended(), false);
        DrawBillboards(list_.additive(), true);
        // glClear obeys the depth mask, so leaving it off would keep the next frame from clearing
        // its depth.
        glDepthMask(GL_TRUE);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_DEPTH_TEST);
    }
    if (framebuffer_ != 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Averages the samples into the window. A multisampled source needs equal rectangles on
        // both sides, and depth is not copied because nothing after this uses it.
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glBindVertexArray(0);
    stats.drawCalls = drawCalls_;
    stats.meshInstances = list_.instanceCount();
    // Glow halos are counted here too, since they share the additive list with the particles.
    stats.particles = list_.additive().size() + list_.blended().size();
    stats.samples = targetSamples_;
    stats.shadows = quality.shadows;
    stats.glow = quality.glow;
    stats.particleShare = quality.particleShare;
}

}  // namespace platform::sdl
