/*
 * Flips the two comfort settings and shows their state as captions. ComfortSettings holds the
 * values and the panel keeps no copy, so Show reads them back after each change.
 */
#include "screens/comfort_panel.h"

#include "engine/game_object.h"
#include "progress/comfort_settings.h"

namespace starhop {

namespace {
void ShowSwitch(const engine::Handle<engine::Text>& caption, bool on) {
    if (engine::Text* text = caption.Get()) text->text = on ? "ON" : "OFF";
}
}  // namespace

// The captions are written on each opening, since a setting may have changed while the panel was
// closed.
void ComfortPanel::Open() {
    gameObject().SetActive(true);
    Show();
}

void ComfortPanel::Close() { gameObject().SetActive(false); }

bool ComfortPanel::isOpen() const { return gameObject().activeInHierarchy(); }

void ComfortPanel::btnReducedMotionClick() {
    ComfortSettings::SetReducedMotion(!ComfortSettings::ReducedMotion());
    Show();
}

void ComfortPanel::btnHapticsClick() {
    ComfortSettings::SetHaptics(!ComfortSettings::Haptics());
    Show();
}

void ComfortPanel::Show() {
    ShowSwitch(txtReducedMotion, ComfortSettings::ReducedMotion());
    ShowSwitch(txtHaptics, ComfortSettings::Haptics());
}

}  // namespace starhop
