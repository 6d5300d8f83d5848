/*
 * Turns the triangle list that UiBatch builds into GL draw calls. Init links four programs from
 * one vertex shader, describes UiVertex to a vertex array and loads the font atlas into a
 * one-channel texture; it must succeed before Draw, which uses batch_ unchecked. Draw rebuilds the
 * batch, puts its vertices and then its occluders into one buffer, draws the occluders from the
 * tail and then the runs from the head. The two passes meet in the depth buffer, through the order
 * each vertex carries.
 */
#include "platform/sdl/ui_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>

#include "engine/log.h"
#include "engine/ui_immediate.h"
#include "platform/sdl/gl_program.h"

namespace platform::sdl {

namespace {

// The locations here are the indices Init passes to Attribute. The flat outputs come from a single
// vertex of each triangle, so all three must carry the same shape, extra and clip values. For
// orders 0 to uQuads - 1 the depth stays strictly between the far and near planes: with uQuads =
// 2, order 0 gives 1 - 2 * 1 / 4 = 0.5 and order 1 gives 0.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;   // kind, half width, half height, radius
layout(location = 4) in vec2 aExtra;   // thickness, softness
layout(location = 5) in vec4 aClip;
layout(location = 6) in float aOrder;
uniform vec2 uScreen;
uniform float uQuads;
out vec2 vLocal;
out vec4 vColor;
flat out vec4 vShape;
flat out vec2 vExtra;
flat out vec4 vClip;
void main() {
    vLocal = aLocal; vColor = aColor; vShape = aShape; vExtra = aExtra; vClip = aClip;
    // Later quads lie nearer: an occluder hides what was drawn before it, not what comes after.
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 1.0 - 2.0 * (aOrder + 1.0) / (uQuads + 2.0), 1.0);
}
)";

// Shapes are signed distances in units of the shorter half side (negative inside), turned into
// pixels for a one-pixel smooth edge at any size. One source, four programs: each kind of quad
// runs only its own code (a software rasteriser pays for every branch of a shared shader).
// Clipping multiplies the alpha rather than discarding, which keeps the depth test early.
constexpr const char* kFragmentCommon = R"(
in vec2 vLocal;
in vec4 vColor;
flat in vec4 vShape;
flat in vec2 vExtra;
flat in vec4 vClip;
uniform sampler2D uAtlas;
out vec4 fragColor;

float clipMask() {
    vec2 f = gl_FragCoord.xy;
    return step(vClip.x, f.x) * step(vClip.y, f.y) * step(f.x, vClip.z) * step(f.y, vClip.w);
}
float box(vec2 p, vec2 b, float r) { vec2 q = abs(p) - b + r; return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r; }
void shade(float d, float unit, vec3 color) {
    float pixels = d * unit;
    float soft = max(vExtra.y, 0.0);
    float edge = max(fwidth(pixels), 1e-3);
    float alpha = 1.0 - smoothstep(-edge * 0.5 - soft, edge * 0.5 + soft, pixels);
    fragColor = vec4(color, vColor.a * alpha * clipMask());
}
)";

// This reads neither the clip rectangle nor the shape, so occluder geometry must already lie
// inside both.
constexpr const char* kOccluderShader = R"(
void main() { fragColor = vec4(vColor.rgb, 1.0); }
)";

constexpr const char* kGlyphShader = R"(
void main() {
    float texel = texture(uAtlas, vLocal).r;
    float width = max(fwidth(texel), 1e-4) * 0.75;
    float alpha = smoothstep(vShape.z - width, vShape.z + width, texel);
    fragColor = vec4(vColor.rgb, vColor.a * alpha * clipMask());
}
)";

// Rectangles, circles and rings: most of what a screen covers.
constexpr const char* kPlainShader = R"(
void main() {
    int kind = int(vShape.x + 0.5);
    vec2 halfSize = vShape.yz;
    float unit = min(halfSize.x, halfSize.y);
    float d;
    if (kind == 0) {
        d = box(vLocal, halfSize, min(vShape.w, unit)) / unit;
        // With a thickness, only the rim: a frame round a widget.
        if (vExtra.x > 0.0) d = abs(d + vExtra.x / unit * 0.5) - vExtra.x / unit * 0.5;
    } else {
        float r = length(vLocal / unit);
        d = kind == 1 ? r - 1.0 : abs(r - 1.0 + vExtra.x / unit * 0.5) - vExtra.x / unit * 0.5;
    }
    shade(d, unit, vColor.rgb);
}
)";

// Points are divided by the shorter half side, so a 40 by 20 half size gives p.x from -2 to 2.
// Only the rhombus takes b and stretches to fill that; the other shapes keep their proportions in
// the middle. Where a point is scaled before a distance function, the result is divided by the
// same factor, or the edge shade() draws would no longer be one pixel wide. Any kind without a
// branch of its own ends up as bars.
constexpr const char* kShapeShader = R"(
float dot2(vec2 v) { return dot(v, v); }
float star5(vec2 p, float r, float rf) {
    const vec2 k1 = vec2(0.809016994375, -0.587785252292);
    const vec2 k2 = vec2(-k1.x, k1.y);
    p.x = abs(p.x);
    p -= 2.0 * max(dot(k1, p), 0.0) * k1;
    p -= 2.0 * max(dot(k2, p), 0.0) * k2;
    p.x = abs(p.x);
    p.y -= r;
    vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0, 1);
    float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
    return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
float heart(vec2 p) {
    p.x = abs(p.x);
    if (p.y + p.x > 1.0) return sqrt(dot2(p - vec2(0.25, 0.75))) - sqrt(2.0) / 4.0;
    return sqrt(min(dot2(p - vec2(0.0, 1.0)), dot2(p - 0.5 * max(p.x + p.y, 0.0)))) * sign(p.x - p.y);
}
float triangleRight(vec2 p) {
    // Equilateral-ish triangle pointing right, centred.
    p = vec2(-p.y, p.x);
    const float k = sqrt(3.0);
    p.x = abs(p.x) - 0.8;
    p.y = p.y + 0.8 / k;
    if (p.x + k * p.y > 0.0) p = vec2(p.x - k * p.y, -k * p.x - p.y) / 2.0;
    p.x -= clamp(p.x, -1.6, 0.0);
    return -length(p) * sign(p.y);
}
float rhombus(vec2 p, vec2 b) {
    p = abs(p);
    float h = clamp((-2.0 * (p.x * b.x - p.y * b.y) + (b.x * b.x - b.y * b.y)) / dot(b, b), -1.0, 1.0);
    float d = length(p - 0.5 * b * vec2(1.0 - h, 1.0 + h));
    return d * sign(p.x * b.y + p.y * b.x - b.x * b.y);
}
float lock(vec2 p) {
    float body = box(p - vec2(0.0, -0.32), vec2(0.72, 0.58), 0.14);
    vec2 q = p - vec2(0.0, 0.3);
    float shackle = abs(length(vec2(q.x, max(q.y, 0.0))) - 0.42) - 0.11;
    shackle = max(shackle, -(p.y - 0.0));
    float legs = box(vec2(abs(p.x) - 0.42, p.y - 0.18), vec2(0.11, 0.14), 0.0);
    float d = min(body, min(shackle, legs));
    float hole = min(length(p - vec2(0.0, -0.26)) - 0.13, box(p - vec2(0.0, -0.45), vec2(0.05, 0.16), 0.03));
    return max(d, -hole);
}
float crossMark(vec2 p) {
    p = abs(p);
    vec2 q = vec2(p.x + p.y, p.x - p.y) * 0.70710678;
    return box(q, vec2(0.95, 0.16), 0.16);
}
float bars(vec2 p) { return box(vec2(abs(p.x) - 0.38, p.y), vec2(0.2, 0.85), 0.08); }

void main() {
    int kind = int(vShape.x + 0.5);
    vec2 halfSize = vShape.yz;
    float unit = min(halfSize.x, halfSize.y);
    vec2 p = vLocal / unit;           // shorter half side = 1
    vec2 b = halfSize / unit;
    float d;
    vec3 color = vColor.rgb;
    if (kind == 3) {
        d = star5(p + vec2(0.0, 0.06), 0.98, 0.45);
    } else if (kind == 4) {
        d = heart(p * 0.58 + vec2(0.0, 0.48)) / 0.58;
    } else if (kind == 5) {
        d = triangleRight(p * 1.25) / 1.25;
    } else if (kind == 6) {
        d = lock(p);
    } else if (kind == 7) {
        d = rhombus(p, b);
    } else if (kind == 8) {
        float r = length(p);
        d = max(r - 1.0, -(r - 0.1));
        // Grooves, a label and a sheen that shows the disc turning.
        float grooves = 0.5 + 0.5 * sin(r * 90.0);
        color *= mix(1.0, 0.82 + 0.18 * grooves, step(0.42, r));
        color = mix(color, vec3(1.0, 0.35, 0.55), step(r, 0.4) * step(0.1, r));
        float angle = atan(p.y, p.x);
        color += vec3(0.22) * pow(max(cos(angle * 2.0), 0.0), 6.0) * step(0.42, r);
    } else if (kind == 9) {
        d = crossMark(p);
    } else {
        d = bars(p);
    }
    shade(d, unit, color);
}
)";

// GL records the buffer bound to GL_ARRAY_BUFFER in the bound vertex array, so both must be bound
// before this is called. The offset is in bytes, passed as a pointer only because the GL signature
// asks for one.
void Attribute(GLuint index, GLint count, std::size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(sizeof(UiVertex)),
                          reinterpret_cast<const void*>(offset));
}

}  // namespace

// The GL context must still be current here. Ids of zero are skipped, so a renderer whose Init
// never ran or stopped halfway can be destroyed too.
UiRenderer::~UiRenderer() {
    if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
    if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
    if (texture_ != 0) glDeleteTextures(1, &texture_);
    for (const Program& program : programs_) {
        if (program.id != 0) glDeleteProgram(program.id);
    }
}

// A program that does not link ends Init at once, before batch_ exists; programs linked so far are
// left to the destructor. A missing font is no failure.
bool UiRenderer::Init(std::string* error) {
    // The entries stand in the order of UiShader's values, because Use picks a program by casting
    // the enum to an index.
    const char* const kinds[kShaderCount] = {kOccluderShader, kGlyphShader, kPlainShader, kShapeShader};
    for (std::size_t k = 0; k < kShaderCount; ++k) {
        Program& program = programs_[k];
        program.id = LinkProgram({kVertexShader}, {kFragmentCommon, kinds[k]}, error);
        if (program.id == 0) return false;
        program.screen = glGetUniformLocation(program.id, "uScreen");
        program.quads = glGetUniformLocation(program.id, "uQuads");
    }

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Each call reads consecutive floats, so the order of UiVertex's fields matters: the four from
    // kind are kind, halfWidth, halfHeight and radius. Moving a field into such a group feeds the
    // shader wrong values without any error.
    Attribute(0, 2, offsetof(UiVertex, x));
    Attribute(1, 2, offsetof(UiVertex, u));
    Attribute(2, 4, offsetof(UiVertex, r));
    Attribute(3, 4, offsetof(UiVertex, kind));
    Attribute(4, 2, offsetof(UiVertex, thickness));
    Attribute(5, 4, offsetof(UiVertex, clipX0));
    Attribute(6, 1, offsetof(UiVertex, order));
    glBindVertexArray(0);

    std::string fontError;
    font_ = SdfFont::BakeDefault(&fontError);
    if (font_ == nullptr) engine::LogWarning("desktop: " + fontError + "; interface texts are not drawn");
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Atlas rows are packed single bytes. With GL's default alignment of 4, a 510-byte row would
    // be read as 512 and every following row would shift.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (font_ != nullptr) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_->atlasWidth(), font_->atlasHeight(), 0, GL_RED, GL_UNSIGNED_BYTE,
                     font_->atlas().data());
    } else {
        // One zero texel gives the texture valid storage when there is no atlas to load.
        const unsigned char empty = 0;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &empty);
    }
    // GL's default minifying filter expects mipmaps, and without them the texture would be
    // incomplete. Linear filtering also gives the glyph shader distances between texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The batch gets a plain pointer, null without a font. font_ is declared before batch_, so it
    // is destroyed after it.
    batch_ = std::make_unique<UiBatch>(font_.get());
    return true;
}

// Uniforms belong to a program and are set on the current one, hence glUseProgram first and both
// values again on every switch. Within a frame all programs need the same quads value, or occluder
// depths and run depths would not compare.
void UiRenderer::Use(UiShader shader, float width, float height, float quads) const {
    const Program& program = programs_[static_cast<std::size_t>(shader)];
    glUseProgram(program.id);
    glUniform2f(program.screen, width, height);
    glUniform1f(program.quads, quads);
}

void UiRenderer::Draw(int drawableWidth, int drawableHeight) {
    drawCalls_ = 0;
    // At least one pixel each way, because the vertex shader divides by the screen size.
    const auto width = static_cast<float>(std::max(drawableWidth, 1));
    const auto height = static_cast<float>(std::max(drawableHeight, 1));
    batch_->Build(width, height);
    // This stands before the early return, so the immediate interface is cleared even in a frame
    // that draws nothing.
    engine::ImmediateGui::Clear();
    const auto& vertices = batch_->vertices();
    const auto& occluders = batch_->occluders();
    if (vertices.empty() && occluders.empty()) return;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t bytes = (vertices.size() + occluders.size()) * sizeof(UiVertex);
    // The buffer at least doubles when it grows: from 1000 bytes, a need of 1100 gives 2000 and a
    // need of 5000 gives 5000. Reallocating drops the old contents, which is harmless as both
    // parts are written again below.
    if (bytes > capacity_) {
        capacity_ = std::max(bytes, capacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)), vertices.data());
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(vertices.size() * sizeof(UiVertex)),
                    static_cast<GLsizeiptr>(occluders.size() * sizeof(UiVertex)), occluders.data());
    const auto quads = static_cast<float>(batch_->quadCount());
    // uAtlas is not set here; a sampler uniform starts at 0, so the atlas has to sit on unit 0.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The comparison must follow Build, which can change the atlas. The upload reuses the storage
    // made in Init, so the atlas must keep its size.
    if (font_ != nullptr && font_->atlasVersion() != uploadedAtlas_) {
        // Glyphs of another script were baked while the texts were laid out.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, font_->atlasWidth(), font_->atlasHeight(), GL_RED, GL_UNSIGNED_BYTE,
                        font_->atlas().data());
        uploadedAtlas_ = font_->atlasVersion();
    }
    // An occluder has the order of the quad it lies in, so that quad's own inside is at equal
    // depth and fails GL_LESS; only its rim is shaded again. With 8 quads, an occluder of order 3
    // lies at 0.2: order 2 at 0.4 is hidden, order 4 at 0 passes.
    glDepthFunc(GL_LESS);
    if (!occluders.empty()) {
        // The opaque insides first, front to back, colour and depth: each of their pixels is
        // shaded once, and whatever lies behind them fails the depth test before it is shaded.
        glEnable(GL_DEPTH_TEST);
        // glClear obeys the depth mask, so writing must be on before the clear.
        glDepthMask(GL_TRUE);
        glClearDepth(1);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_BLEND);
        Use(UiShader::Occluder, width, height, quads);
        // Occluders were uploaded right behind the vertices, so their first index is the vertex
        // count.
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(vertices.size()), static_cast<GLsizei>(occluders.size()));
        ++drawCalls_;
        // From here depth is tested but not written, so a translucent quad cannot hide anything.
        glDepthMask(GL_FALSE);
    } else {
        // Without occluders the depth buffer was not cleared and may hold depths from earlier
        // drawing, so it must not be tested.
        glDisable(GL_DEPTH_TEST);
    }
    glEnable(GL_BLEND);
    // The shaders put out colour that is not multiplied by alpha, which this blend function
    // expects. Blending depends on order, so the runs must be drawn as listed.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const UiRun& run : batch_->runs()) {
        Use(run.shader, width, height, quads);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
        ++drawCalls_;
    }
    // Depth writing is turned back on, or a later depth clear would have no effect. Blending and
    // the last program stay set.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

}  // namespace platform::sdl
