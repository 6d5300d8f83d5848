#include "screens/fps_display.h"

#include <cstdio>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/player_prefs.h"
#include "engine/time.h"
#include "engine/ui_immediate.h"

namespace starhop {

namespace {
constexpr const char* kShownKey = "ShowFrameRate";
}  // namespace

FPSDisplay::FPSDisplay() { label_.text.reserve(48); }

bool FPSDisplay::Shown() { return engine::PlayerPrefs::GetInt(kShownKey, 0) != 0; }

void FPSDisplay::SetShown(bool shown) {
    engine::PlayerPrefs::SetInt(kShownKey, shown ? 1 : 0);
    if (FPSDisplay* live = engine::FindFirstObjectByType<FPSDisplay>()) live->shown_ = shown;
}

// Read once: the level's frames never wait for the settings store.
void FPSDisplay::Start() { shown_ = Shown(); }

void FPSDisplay::Update() {
    deltaTime += (engine::Time::unscaledDeltaTime() - deltaTime) * 0.1F;
    if (!shown_) return;
    const Label& label = OnGUI();
    engine::ImmediateGui::AddLabel({static_cast<float>(label.x), static_cast<float>(label.y),
                                    static_cast<float>(label.width), static_cast<float>(label.height)},
                                   static_cast<float>(label.fontSize), label.text, engine::Color::white(),
                                   engine::TextAnchor::UpperLeft);
}

const FPSDisplay::Label& FPSDisplay::OnGUI() {
    const int h = engine::Screen::height() * 2 / 100;
    label_.x = 0;
    label_.y = 0;
    label_.width = engine::Screen::width();
    label_.height = h;
    label_.fontSize = h;
    // Formatting floats is most of the overlay's cost: only when the shown figure changes (a
    // steady frame rate, and every headless frame, shows the same text frame after frame).
    if (deltaTime == formatted_ && !label_.text.empty()) return label_;
    formatted_ = deltaTime;
    const double ms = static_cast<double>(deltaTime) * 1000.0;
    const double fps = deltaTime > 0 ? 1.0 / static_cast<double>(deltaTime) : 0.0;
    char buffer[48];
    const int n = std::snprintf(buffer, sizeof buffer, "%.1f ms (%.0f fps)", ms, fps);
    label_.text.assign(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    return label_;
}

}  // namespace starhop
