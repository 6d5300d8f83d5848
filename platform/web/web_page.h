#pragma once
// The game in a web page: a WebGL2 context on the page's canvas (sized in device pixels, so a
// phone's screen is drawn sharp), the page's input and the desktop's GL renderer. Run hands the
// frame loop to the browser: one frame per animation frame, paced by the display, and the game
// pauses while the page is out of sight.
#include <emscripten/html5.h>

#include <memory>
#include <string>

#include "platform/sdl/gl_renderer.h"
#include "platform/web/web_input.h"

namespace platform::web {

class WebPage {
public:
    // Needs the page's canvas "#canvas"; nullptr (with `error`) when WebGL2 cannot be had.
    [[nodiscard]] static std::unique_ptr<WebPage> Open(std::string* error);
    ~WebPage();
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    // Installs input, screen size, the steady clock and the render system; with `pointer`, that
    // source moves the pointer (the bot) while the page's keys still work.
    void Install(engine::InputSource* pointer = nullptr);
    // Starts the animation-frame loop and returns at once; the page lives on.
    void Run();

    // Frame work (update and draw, without the wait for the display) of the frames so far, in ms.
    [[nodiscard]] double MeanFrameWorkMs() const { return frames_ > 0 ? workMs_ / static_cast<double>(frames_) : 0; }

private:
    WebPage() = default;
    static EM_BOOL OnFrame(double time, void* self);
    static EM_BOOL OnResize(int type, const EmscriptenUiEvent* event, void* self);
    static EM_BOOL OnVisibility(int type, const EmscriptenVisibilityChangeEvent* event, void* self);
    void UpdateSizes();

    class PointerFrom final : public engine::InputSource {
    public:
        PointerFrom(WebInput& keys, engine::InputSource& pointer) : keys_(keys), pointer_(pointer) {}
        void Poll(std::int64_t frame, engine::InputFrame& out) override;

    private:
        WebInput& keys_;
        engine::InputSource& pointer_;
    };

    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    int width_ = 0, height_ = 0;
    int sizedAtLevel_ = -1;  // the quality level the canvas's pixel ratio was chosen for
    WebInput input_;
    std::unique_ptr<PointerFrom> botInput_;
    std::unique_ptr<sdl::GlRenderer> renderer_ = std::make_unique<sdl::GlRenderer>();
    int renderSystem_ = 0;
    bool visible_ = true;
    double workMs_ = 0;
    double lastFrameAt_ = 0;  // the last animation frame's time stamp, ms
    std::int64_t frames_ = 0;
};

}  // namespace platform::web
