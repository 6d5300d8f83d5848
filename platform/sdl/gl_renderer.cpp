/*
 * Forwards setup and drawing to two renderers; if the first fails to initialise, the second is not
 * tried.
 */
#include "platform/sdl/gl_renderer.h"

namespace platform::sdl {

bool GlRenderer::Init(std::string* error) { return world_.Init(error) && ui_.Init(error); }

void GlRenderer::Draw(int drawableWidth, int drawableHeight) {
    world_.Draw(drawableWidth, drawableHeight);
    ui_.Draw(drawableWidth, drawableHeight);
}

}  // namespace platform::sdl
