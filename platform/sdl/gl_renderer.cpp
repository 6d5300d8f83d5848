#include "platform/sdl/gl_renderer.h"

#include <epoxy/gl.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/camera.h"
#include "engine/font_metrics.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/transform.h"
#include "level/player_controller.h"
#include "level/scroll_road_controller.h"

namespace platform::sdl {

namespace {

constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() { vUv = aUv; vColor = aColor; gl_Position = uMatrix * vec4(aPosition, 1.0); }
)";

// The atlas holds coverage in its red channel; one texel is fully covered for solid shapes.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r); }
)";

unsigned Compile(GLenum type, const char* source, std::string* error) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        if (error != nullptr) *error = std::string("shader does not compile: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

[[nodiscard]] bool IsRunnerPart(const engine::GameObject& object) {
    for (const engine::Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
        if (t->gameObject().GetComponent<starhop::PlayerController>() != nullptr) return true;
    }
    return false;
}

engine::Color ColorFor(const engine::GameObject& object, bool runner) {
    if (runner) return {0.2f, 0.45f, 1.0f, 1};
    if (object.CompareTag("Star")) return {1.0f, 0.8f, 0.15f, 1};
    if (object.CompareTag("Diamond")) return {0.2f, 0.95f, 1.0f, 1};
    if (object.CompareTag("Obstacles")) return {0.9f, 0.15f, 0.15f, 1};
    if (object.CompareTag("Car")) return {1.0f, 0.55f, 0.1f, 1};
    return {0.6f, 0.6f, 0.62f, 1};
}

// Column-major matrix that maps world points into the main camera's clip space (the camera
// looks along its own +z, y up).
void CameraMatrix(const engine::Camera& camera, float* m) {
    const engine::Transform& t = camera.transform();
    const engine::Quaternion inverse = t.rotation().Inverse();
    const engine::Vector3 cx = inverse * engine::Vector3{1, 0, 0};
    const engine::Vector3 cy = inverse * engine::Vector3{0, 1, 0};
    const engine::Vector3 cz = inverse * engine::Vector3{0, 0, 1};
    const engine::Vector3 p = t.position();
    const float tanHalf = std::tan(camera.fieldOfView * 0.5f * engine::mathf::Deg2Rad);
    const float sx = 1 / (tanHalf * camera.aspect());
    const float sy = 1 / tanHalf;
    const float n = camera.nearClipPlane;
    const float f = camera.farClipPlane;
    const float a = (f + n) / (f - n);
    const float b = -2 * f * n / (f - n);
    // view rows: local = inverse * (world - p)
    const float row[3][4] = {{cx.x, cy.x, cz.x, 0}, {cx.y, cy.y, cz.y, 0}, {cx.z, cy.z, cz.z, 0}};
    float view[3][4];
    for (int r = 0; r < 3; ++r) {
        view[r][0] = row[r][0];
        view[r][1] = row[r][1];
        view[r][2] = row[r][2];
        view[r][3] = -(row[r][0] * p.x + row[r][1] * p.y + row[r][2] * p.z);
    }
    for (int c = 0; c < 4; ++c) {
        m[c * 4 + 0] = sx * view[0][c];
        m[c * 4 + 1] = sy * view[1][c];
        m[c * 4 + 2] = a * view[2][c] + (c == 3 ? b : 0);
        m[c * 4 + 3] = view[2][c];
    }
}

constexpr float kRoadHalfWidth = 3.0f;

}  // namespace

GlRenderer::~GlRenderer() {
    if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
    if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
    if (texture_ != 0) glDeleteTextures(1, &texture_);
    if (program_ != 0) glDeleteProgram(program_);
}

bool GlRenderer::Init(std::string* error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
    const GLuint fs = vs != 0 ? Compile(GL_FRAGMENT_SHADER, kFragmentShader, error) : 0;
    if (fs == 0) {
        if (vs != 0) glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (linked == 0) {
        if (error != nullptr) *error = "shader program does not link";
        return false;
    }
    matrixLocation_ = glGetUniformLocation(program_, "uMatrix");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    constexpr auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, r)));

    // Glyph atlas: printable ASCII baked from the engine's default font; texel (0,0) is solid.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(atlas_.width * atlas_.height), 0);
    const engine::Font* font = engine::Font::Default();
    std::vector<unsigned char> bytes;
    if (font != nullptr) {
        std::ifstream in(font->Path(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    stbtt_fontinfo info{};
    std::array<stbtt_bakedchar, GlyphAtlas::kCount> baked{};
    if (!bytes.empty() && stbtt_InitFont(&info, bytes.data(), 0) != 0 &&
        stbtt_BakeFontBitmap(bytes.data(), 0, atlas_.bakedSize, pixels.data() + atlas_.width * 2, atlas_.width,
                             atlas_.height - 2, GlyphAtlas::kFirst, GlyphAtlas::kCount, baked.data()) != 0) {
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
        const float scale = stbtt_ScaleForPixelHeight(&info, atlas_.bakedSize);
        atlas_.ascent = static_cast<float>(ascent) * scale;
        atlas_.lineHeight = static_cast<float>(ascent - descent) * scale;
        for (std::size_t i = 0; i < baked.size(); ++i) {
            const stbtt_bakedchar& b = baked[i];
            atlas_.glyphs[i] = {static_cast<float>(b.x0), static_cast<float>(b.y0) + 2, static_cast<float>(b.x1),
                                static_cast<float>(b.y1) + 2, b.xoff, b.yoff, b.xadvance};
        }
    } else {
        engine::LogWarning("desktop: no font for the UI texts; texts are not drawn");
    }
    pixels[0] = 255;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas_.width, atlas_.height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    world_.reserve(36 * 256);
    return ui_.Init(error);
}

void GlRenderer::BuildWorld() {
    world_.clear();
    for (const auto& object : engine::World::Objects()) {
        if (!object->activeInHierarchy() || object->IsPendingDestroy()) continue;
        if (object->transform().parent() != nullptr) {
            if (const auto* road = object->transform().parent()->gameObject().GetComponent<starhop::ScrollRoadController>();
                road != nullptr) {
                AppendRoadSegment(*object, road->maxLenghtRoad);
                continue;
            }
        }
        const auto* box = object->GetComponent<engine::BoxCollider>();
        if (box == nullptr) continue;
        // The runner's body box is switched on only while it may collide; it is always its shape.
        const bool runner = IsRunnerPart(*object);
        if (!runner && !box->enabled()) continue;
        // Untagged triggers are bookkeeping volumes, not things on the road.
        if (!runner && box->isTrigger && object->CompareTag("Untagged")) continue;
        const engine::Transform& t = object->transform();
        const engine::Quaternion r = t.rotation();
        const engine::Vector3 scale = t.lossyScale();
        OrientedBox shape;
        shape.center = t.TransformPoint(box->center);
        shape.halfSize = {std::fabs(box->size.x * scale.x) * 0.5f, std::fabs(box->size.y * scale.y) * 0.5f,
                          std::fabs(box->size.z * scale.z) * 0.5f};
        shape.axes = {r * engine::Vector3{1, 0, 0}, r * engine::Vector3{0, 1, 0}, r * engine::Vector3{0, 0, 1}};
        AppendBox(world_, shape, ColorFor(*object, runner));
    }
}

void GlRenderer::AppendRoadSegment(const engine::GameObject& segment, float length) {
    // A segment starts at its origin and runs `length` along its forward axis.
    const engine::Transform& t = segment.transform();
    const engine::Quaternion r = t.rotation();
    OrientedBox slab;
    slab.axes = {r * engine::Vector3{1, 0, 0}, r * engine::Vector3{0, 1, 0}, r * engine::Vector3{0, 0, 1}};
    slab.halfSize = {kRoadHalfWidth, 0.05f, length * 0.5f};
    slab.center = t.position() + slab.axes[2] * (length * 0.5f) - slab.axes[1] * 0.6f;
    AppendBox(world_, slab, {0.25f, 0.26f, 0.3f, 1});
}

void GlRenderer::Upload(const std::vector<Vertex>& vertices, const float* matrix) {
    if (vertices.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t bytes = vertices.size() * sizeof(Vertex);
    if (bytes > capacity_) {
        capacity_ = std::max(bytes, capacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
    glUniformMatrix4fv(matrixLocation_, 1, GL_FALSE, matrix);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
}

void GlRenderer::Draw(int drawableWidth, int drawableHeight) {
    glViewport(0, 0, drawableWidth, drawableHeight);
    glClearColor(0.08f, 0.09f, 0.16f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program_);
    glBindVertexArray(vao_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    if (const engine::Camera* camera = engine::Camera::main(); camera != nullptr) {
        BuildWorld();
        CameraMatrix(*camera, viewProjection_);
        glEnable(GL_DEPTH_TEST);
        Upload(world_, viewProjection_);
    }

    ui_.Draw(drawableWidth, drawableHeight);
}

}  // namespace platform::sdl
