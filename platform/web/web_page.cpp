#include "platform/web/web_page.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/application.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/quality_governor.h"
#include "engine/quality_settings.h"
#include "engine/time.h"

namespace platform::web {

namespace {
constexpr const char* kCanvas = "#canvas";

// A phone's screen has up to 3 pixels a CSS pixel, nine times the pixels to fill; at the lower
// quality levels the canvas draws fewer and the browser scales them up.
double PixelRatioFor(int qualityLevel, double deviceRatio) {
    constexpr double kMostAtLevel[] = {1.0, 1.5, 2.0};
    if (qualityLevel < 0 || qualityLevel >= static_cast<int>(std::size(kMostAtLevel))) return deviceRatio;
    return std::min(deviceRatio, kMostAtLevel[qualityLevel]);
}
}  // namespace

std::unique_ptr<WebPage> WebPage::Open(std::string* error) {
    std::unique_ptr<WebPage> page(new WebPage());
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_TRUE;  // an RGBA8 frame, the format the multisampled world frame resolves into
    attributes.depth = EM_TRUE;
    attributes.antialias = EM_FALSE;             // the world renderer resolves its own multisampled frame
    attributes.preserveDrawingBuffer = EM_TRUE;  // screenshots of the page read the last frame
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    page->context_ = emscripten_webgl_create_context(kCanvas, &attributes);
    if (page->context_ <= 0) {
        if (error != nullptr) *error = "this browser gives no WebGL2 context";
        return nullptr;
    }
    emscripten_webgl_make_context_current(page->context_);
    page->UpdateSizes();
    if (!page->renderer_->Init(error)) return nullptr;
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, page.get(), true, &WebPage::OnResize);
    emscripten_set_visibilitychange_callback(page.get(), true, &WebPage::OnVisibility);
    page->input_.Listen(kCanvas);
    return page;
}

WebPage::~WebPage() {
    if (renderSystem_ != 0 && engine::FrameLoop::HasSystem(renderSystem_))
        engine::FrameLoop::RemoveSystem(renderSystem_);
    if (engine::Input::Source() == &input_ || (botInput_ != nullptr && engine::Input::Source() == botInput_.get())) {
        engine::Input::SetSource(nullptr);
    }
    renderer_.reset();
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

void WebPage::UpdateSizes() {
    // The canvas fills the page (CSS); its backing store is the CSS size times the device pixel ratio.
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    sizedAtLevel_ = engine::QualitySettings::GetQualityLevel();
    const double ratio = PixelRatioFor(sizedAtLevel_, emscripten_get_device_pixel_ratio());
    width_ = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    height_ = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    emscripten_set_canvas_element_size(kCanvas, width_, height_);
    engine::Screen::SetSize(width_, height_);
    input_.SetSizes(static_cast<float>(cssWidth), static_cast<float>(cssHeight), width_, height_);
}

void WebPage::PointerFrom::Poll(std::int64_t frame, engine::InputFrame& out) {
    keys_.Poll(frame, out);
    const auto keysDown = out.keysDown;
    const auto keysHeld = out.keysHeld;
    const bool focused = out.focused;
    pointer_.Poll(frame, out);
    for (std::size_t k = 0; k < keysDown.size(); ++k) {
        out.keysDown[k] = out.keysDown[k] || keysDown[k];
        out.keysHeld[k] = out.keysHeld[k] || keysHeld[k];
    }
    out.focused = focused;
}

void WebPage::Install(engine::InputSource* pointer) {
    UpdateSizes();
    engine::FrameLoop::SetClock(std::make_unique<engine::SteadyClock>());
    if (pointer != nullptr) {
        botInput_ = std::make_unique<PointerFrom>(input_, *pointer);
        engine::Input::SetSource(botInput_.get());
    } else {
        engine::Input::SetSource(&input_);
    }
    renderSystem_ = engine::FrameLoop::AddSystem(
        engine::FramePhase::Render, [this] { renderer_->Draw(width_, height_); }, true);
}

void WebPage::Run() { emscripten_request_animation_frame_loop(&WebPage::OnFrame, this); }

EM_BOOL WebPage::OnFrame(double time, void* self) {
    auto& page = *static_cast<WebPage*>(self);
    if (engine::Application::IsQuitRequested()) {
        // A page cannot close itself; the game stops and says so.
        EM_ASM({
            if (Module.starhopQuit) Module.starhopQuit();
        });
        return EM_FALSE;
    }
    const double started = emscripten_get_now();
    if (engine::QualitySettings::GetQualityLevel() != page.sizedAtLevel_) page.UpdateSizes();
    engine::FrameLoop::Tick();
    const double work = emscripten_get_now() - started;
    page.workMs_ += work;
    ++page.frames_;
    // The page cannot see when its frame reaches the screen; the gap between animation frames
    // says when the display or the GPU falls behind, which the frame's own work does not show.
    const double gap = page.lastFrameAt_ > 0 ? time - page.lastFrameAt_ : work;
    page.lastFrameAt_ = time;
    engine::QualityGovernor::OnFrame(std::max(work, gap) / 1000.0, time / 1000.0);
    return EM_TRUE;
}

EM_BOOL WebPage::OnResize(int /*type*/, const EmscriptenUiEvent* /*event*/, void* self) {
    static_cast<WebPage*>(self)->UpdateSizes();
    return EM_FALSE;
}

EM_BOOL WebPage::OnVisibility(int /*type*/, const EmscriptenVisibilityChangeEvent* event, void* self) {
    auto& page = *static_cast<WebPage*>(self);
    page.visible_ = event->hidden == 0;
    // Out of sight counts as losing the focus: a level pauses, and its count-in resumes it.
    page.input_.SetVisible(page.visible_);
    if (!page.visible_) {
        // No animation frames come while hidden: one frame now lets the game see it and pause.
        engine::FrameLoop::Tick();
    }
    return EM_FALSE;
}

}  // namespace platform::web
