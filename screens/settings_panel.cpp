/*
 * Puts the settings on the panel's captions and turns button presses into a change followed by a
 * caption refresh. The cap and VSync captions are read back from FramePacing, so a change must be
 * applied before ShowTiming runs. The wish to reopen after calibration sits in a static flag, so
 * it does not depend on this panel instance lasting through the scene change.
 */
#include "screens/settings_panel.h"

#include <utility>

#include "engine/frame_pacing.h"
#include "engine/game_object.h"
#include "engine/scene_manager.h"
#include "screens/fps_display.h"
#include "screens/quality_choice.h"
#include "screens/scene_flow.h"
#include "screens/timing_settings.h"

namespace starhop {

namespace {
void ShowFrameRateSwitch(const engine::Handle<engine::Text>& caption) {
    if (engine::Text* text = caption.Get()) text->text = FPSDisplay::Shown() ? "ON" : "OFF";
}
}  // namespace

void SettingsPanel::Open() {
    gameObject().SetActive(true);
    if (VolumeSliders* shown = volumes.Get()) shown->Show();
    if (engine::Text* caption = txtQuality.Get()) caption->text = QualityChoice::Caption(QualityChoice::Load());
    ShowFrameRateSwitch(txtFrameRate);
    ShowTiming();
}

void SettingsPanel::btnFrameRateClick() {
    FPSDisplay::SetShown(!FPSDisplay::Shown());
    ShowFrameRateSwitch(txtFrameRate);
}

void SettingsPanel::ShowTiming() {
    if (engine::Text* text = txtOffsets.Get()) text->text = TimingSettings::OffsetsCaption();
    if (engine::Text* text = txtFrameCap.Get()) {
        // A cap of 60 reads "CAP 60"; 0 reads "CAP NONE".
        const int cap = engine::FramePacing::frameRateCap();
        text->text = "CAP " + (cap > 0 ? std::to_string(cap) : std::string("NONE"));
    }
    if (engine::Text* text = txtVSync.Get()) text->text = engine::FramePacing::vsync() ? "VSYNC ON" : "VSYNC OFF";
}

void SettingsPanel::btnFrameCapClick() {
    // Steps on from the cap in force rather than the stored one: 60 goes to 120, 120 to 0
    // (unlimited), 0 to 30.
    TimingSettings::SetFrameRateCap(TimingSettings::NextFrameRateCap(engine::FramePacing::frameRateCap()));
    ShowTiming();
}

void SettingsPanel::btnVSyncClick() {
    TimingSettings::SetVSync(!engine::FramePacing::vsync());
    ShowTiming();
}

// Closes one layer per call, privacy before comfort before the panel itself, so the back key takes
// them off one press at a time.
void SettingsPanel::Close() {
    if (ConsentPanel* privacy = consent.Get(); privacy != nullptr && privacy->isOpen()) {
        privacy->Close();
        return;
    }
    if (ComfortPanel* panel = comfort.Get(); panel != nullptr && panel->isOpen()) {
        panel->Close();
        return;
    }
    gameObject().SetActive(false);
}

void SettingsPanel::btnPrivacyClick() {
    if (ConsentPanel* privacy = consent.Get()) privacy->Open();
}

void SettingsPanel::btnComfortClick() {
    if (ComfortPanel* panel = comfort.Get()) panel->Open();
}

bool SettingsPanel::isOpen() const { return gameObject().activeInHierarchy(); }

void SettingsPanel::btnTimingClick() {
    reopenRequested_ = true;
    engine::SceneManager::LoadScene(kCalibrationScene);
}

// Reads and clears in one step: one trip to the calibration reopens the panel once, and a second
// call returns false.
bool SettingsPanel::TakeReopenRequest() { return std::exchange(reopenRequested_, false); }

void SettingsPanel::btnQualityClick() {
    // The new choice is kept in `next`, so the caption shows exactly what was applied without
    // loading it again.
    const std::optional<int> next = QualityChoice::Next(QualityChoice::Load());
    QualityChoice::Apply(next);
    if (engine::Text* caption = txtQuality.Get()) caption->text = QualityChoice::Caption(next);
}

}  // namespace starhop
