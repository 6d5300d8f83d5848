/*
 * Keeps an ImGui context on the game's window and GL context and draws the developer console with
 * it. Each event goes through Handle, which toggles the console or feeds ImGui and says whether
 * the game must be kept from seeing it. Draw then builds one ImGui frame, and an entered line
 * passes through Submit to the engine's console and into the history. Draw has to run every frame,
 * even while closed, because it ends the frame for the key presses that Handle collects.
 */
#include "platform/sdl/console_overlay.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>

#include "engine/console_line.h"
#include "platform/sdl/console_keys.h"

namespace platform::sdl {

namespace {
constexpr std::size_t kHistoryLines = 500;
}

ConsoleOverlay::ConsoleOverlay(SDL_Window* window, SDL_GLContext context) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no layout file next to the game
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window, context);
    // The GLSL version has to suit the 3.3 core context that the window creates.
    ImGui_ImplOpenGL3_Init("#version 330 core");
}

ConsoleOverlay::~ConsoleOverlay() {
    // The backends go before the ImGui context that holds their state, and the GL context must
    // still exist here.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool ConsoleOverlay::Handle(const SDL_Event& event) {
    switch (ConsoleKeyFor(event, open_, engine::ConsoleLine::Enabled())) {
        case ConsoleKeyAction::Open:
        case ConsoleKeyAction::Close:
            // One flip serves both actions, since ConsoleKeyFor answers Open only while closed and
            // Close only while open.
            open_ = !open_;
            focusInput_ = open_;
            return true;
        case ConsoleKeyAction::Swallow: return true;
        case ConsoleKeyAction::None: break;
    }
    if (!open_) return false;
    if (event.type == SDL_KEYUP && std::find(pressedThisFrame_.begin(), pressedThisFrame_.end(),
                                             event.key.keysym.scancode) != pressedThisFrame_.end()) {
        // Return pressed and let go before the same Draw: the press is already with ImGui, and
        // this copy of the release waits for the end of that Draw.
        releasesForNextFrame_.push_back(event);
        return true;
    }
    if (event.type == SDL_KEYDOWN) pressedThisFrame_.push_back(event.key.keysym.scancode);
    ImGui_ImplSDL2_ProcessEvent(&event);
    const ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT: return io.WantCaptureKeyboard;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL: return io.WantCaptureMouse;
        default: return false;
    }
}

void ConsoleOverlay::Submit() {
    // Copied out before the wipe, because line_ is the very buffer that InputText edits.
    const std::string line = line_.data();
    line_.fill('\0');
    focusInput_ = true;
    if (line.empty()) return;
    history_.push_back("> " + line);
    history_.push_back(engine::ConsoleLine::Run(line));
    // A command adds two entries, so a full history of 500 grows to 502 and loses its two oldest.
    if (history_.size() > kHistoryLines)
        history_.erase(history_.begin(),
                       history_.begin() + static_cast<std::ptrdiff_t>(history_.size() - kHistoryLines));
}

void ConsoleOverlay::Draw() {
    pressedThisFrame_.clear();
    if (!open_) {
        releasesForNextFrame_.clear();
        return;
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos({0, 0}, ImGuiCond_Appearing);
    ImGui::SetNextWindowSize({size.x, size.y * 0.5F}, ImGuiCond_Appearing);
    if (ImGui::Begin("Developer console", &open_)) {
        const float inputHeight = ImGui::GetFrameHeightWithSpacing();
        // A negative height means "all but this much", which leaves room for the input line below.
        ImGui::BeginChild("history", {0, -inputHeight}, false, ImGuiWindowFlags_HorizontalScrollbar);
        for (const std::string& entry : history_) ImGui::TextUnformatted(entry.c_str());
        // Follows new entries only when the view is already at the bottom, so scrolling back to
        // read is not undone.
        if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0F);
        ImGui::EndChild();
        if (focusInput_) {
            ImGui::SetKeyboardFocusHere();
            focusInput_ = false;
        }
        ImGui::SetNextItemWidth(-1);
        if (ImGui::InputText("##line", line_.data(), line_.size(), ImGuiInputTextFlags_EnterReturnsTrue)) Submit();
    }
    // ImGui wants End after Begin even when Begin returned false, so it stands outside the block.
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // Only now, with the frame built, may the held-back releases go in: this frame saw the keys
    // down and the next sees them up.
    for (const SDL_Event& release : releasesForNextFrame_) ImGui_ImplSDL2_ProcessEvent(&release);
    releasesForNextFrame_.clear();
}

}  // namespace platform::sdl
