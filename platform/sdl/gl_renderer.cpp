#include "platform/sdl/gl_renderer.h"

#include <epoxy/gl.h>
#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/font_metrics.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"
#include "platform/sdl/gl_program.h"

namespace platform::sdl {

namespace {

constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() { vUv = aUv; vColor = aColor; gl_Position = uMatrix * vec4(aPosition, 1.0); }
)";

// The atlas holds coverage in its red channel; one texel is fully covered for solid shapes.
constexpr const char* kFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r); }
)";

}  // namespace

GlRenderer::~GlRenderer() {
    if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
    if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
    if (texture_ != 0) glDeleteTextures(1, &texture_);
    if (program_ != 0) glDeleteProgram(program_);
}

bool GlRenderer::Init(std::string* error) {
    if (!world_.Init(error)) return false;
    program_ = LinkProgram({kVertexShader}, {kFragmentShader}, error);
    if (program_ == 0) return false;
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
    ui_.reserve(6 * 1024);
    return true;
}

void GlRenderer::BuildUi() {
    ui_.clear();
    for (const auto& object : engine::World::Objects()) {
        if (!object->activeInHierarchy() || object->IsPendingDestroy()) continue;
        const auto* rect = object->GetComponent<engine::RectTransform>();
        if (rect == nullptr) continue;
        const engine::Rect area = rect->ScreenRect();
        if (const auto* image = object->GetComponent<engine::Image>(); image != nullptr && image->enabled()) {
            const float fill = std::clamp(image->fillAmount(), 0.0f, 1.0f);
            if (fill > 0 && image->color.a > 0) {
                AppendQuad(ui_, area.x, area.y, area.x + area.width * fill, area.y + area.height, kSolidU, kSolidV, kSolidU,
                           kSolidV, image->color);
            }
        }
        if (const auto* text = object->GetComponent<engine::Text>(); text != nullptr && text->enabled() && !text->text.empty()) {
            const engine::Vector2 c = area.center();
            (void)AppendText(ui_, atlas_, text->text, text->fontSize, c.x, c.y, text->color);
        }
    }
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
    world_.Draw(drawableWidth, drawableHeight);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glUseProgram(program_);
    glBindVertexArray(vao_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    BuildUi();
    glDisable(GL_DEPTH_TEST);
    const float w = static_cast<float>(std::max(engine::Screen::width(), 1));
    const float h = static_cast<float>(std::max(engine::Screen::height(), 1));
    const float ortho[16] = {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
    Upload(ui_, ortho);
}

}  // namespace platform::sdl
