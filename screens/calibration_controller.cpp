/*
 * Runs a looping metronome on the song clock and lets the player measure the audio offset by
 * tapping or set the visual one by eye. Each frame, Update restarts the clip if it has ended,
 * reads the keys, collects taps in the audio step and switches the marker. Taps go through Tap
 * into the session, and ShowResult redraws all texts, bars and buttons from the session, the step
 * and the stored offsets. A method that changes one of these must therefore end in ShowResult.
 */
#include "screens/calibration_controller.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/music_clock.h"
#include "engine/scene_manager.h"
#include "engine/ui_event_system.h"
#include "engine/ui_focus.h"
#include "engine/ui_image.h"
#include "screens/scene_flow.h"
#include "screens/timing_settings.h"

namespace starhop {

namespace {
constexpr int kClipRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr engine::Color kDimmed{1, 1, 1, 0.35F};

// Rounds to whole milliseconds and always shows a sign: 12.4 gives "+12", -3.6 gives "-4".
std::string Signed(double ms) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%+.0f", ms);
    return text.data();
}

// A press on a button (the offset's -1 and +1 sit in the tap area) is no tap.
bool OnButton(engine::Vector2 position) {
    // The topmost hit may be a child of the button, such as its caption, so the search climbs
    // through the parents until it finds a button or runs out.
    for (engine::GameObject* hit = engine::EventSystem::RaycastTop(position); hit != nullptr;) {
        if (hit->GetComponent<engine::Button>() != nullptr) return true;
        engine::Transform* parent = hit->transform().parent();
        hit = parent != nullptr ? &parent->gameObject() : nullptr;
    }
    return false;
}

// An empty handle is skipped, so a screen may leave a button out.
void SetActive(const engine::Handle<engine::Button>& button, bool active) {
    if (engine::Button* b = button.Get()) b->gameObject().SetActive(active);
}
}  // namespace

// Builds the clip from the same constants the session and the marker use, so all three agree on
// the click times.
std::shared_ptr<engine::AudioClip> CalibrationController::MetronomeClip() {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "metronome";
    clip->channels = 1;
    clip->frequency = kClipRate;
    // Lead-in, 48 periods and a tail: 1.0 + 48 * 0.5 + 0.5 = 25.5 s. The last click starts at 1.0
    // + 47 * 0.5 = 24.5 s, so it fits in whole.
    const double seconds = kFirstClick + kClicks * kPeriod + 0.5;
    clip->frames = static_cast<int>(seconds * kClipRate);
    clip->samples.assign(static_cast<std::size_t>(clip->frames), 0.0F);
    // 44100 / 30 = 1470 frames, about 33 ms. With a decay constant of 6 ms the tone has fallen to
    // about 0.4 % by then, so cutting it off leaves no audible step.
    const int clickFrames = kClipRate / 30;
    for (int k = 0; k < kClicks; ++k) {
        const auto start = static_cast<std::size_t>(std::lround((kFirstClick + k * kPeriod) * kClipRate));
        // Every fourth click higher, so the player can count bars.
        const double tone = k % 4 == 0 ? 1760.0 : 1320.0;
        for (int n = 0; n < clickFrames && start + static_cast<std::size_t>(n) < clip->samples.size(); ++n) {
            const double t = static_cast<double>(n) / kClipRate;
            clip->samples[start + static_cast<std::size_t>(n)] =
                static_cast<float>(0.7 * std::sin(2 * kPi * tone * t) * std::exp(-t / 0.006));
        }
    }
    return clip;
}

// The clock is tied to the source before it plays, so song time follows the metronome from its
// start.
void CalibrationController::Start() {
    if (engine::AudioSource* source = metronome.Get()) {
        engine::MusicClock::Follow(*source);
        source->Play();
    }
    ShowResult();
}

// The clock must let go of the source before it goes away. spacePresses is shared by all screens
// and may be off from the audio step, so it is switched back on here.
void CalibrationController::OnDestroy() {
    if (engine::AudioSource* source = metronome.Get()) engine::MusicClock::Unfollow(*source);
    engine::UiFocus::spacePresses = true;
}

void CalibrationController::Update() {
    engine::AudioSource* source = metronome.Get();
    // The clicks go round again for as long as the screen is open.
    if (source != nullptr && !source->isPlaying()) source->Play();
    TakeKeys();
    if (step_ == Step::Audio) TakeTaps();
    if (engine::GameObject* flash = marker.Get()) {
        // Drawn where the picture will show the song when it reaches the eye.
        const double seen = engine::MusicClock::SongTime() + engine::MusicClock::VisualOffsetSeconds();
        // fmod keeps the sign of its first argument, so four periods are added to keep it positive
        // early in the clip. At seen = 1.53 this gives 2.53 mod 0.5 = 0.03, within the 0.08 s
        // flash; at 1.6 it gives 0.1 and the marker is off.
        const double sinceClick = std::fmod(seen - kFirstClick + kPeriod * 4, kPeriod);
        // The first test keeps the marker dark in the lead-in, where the remainder alone would
        // flash at 0.5 s without a click.
        flash->SetActive(seen >= kFirstClick - 0.01 && sinceClick < kFlashSeconds);
    }
}

void CalibrationController::TakeTaps() {
    // In pixels, measured from the bottom edge: on a screen 1080 high, presses from y = 270 up
    // count.
    const float tapAreaFrom = kTapAreaFrom * static_cast<float>(engine::Screen::height());
    bool stamped = false;
    for (const engine::PointerEvent& event : engine::Input::PointerEvents()) {
        if (event.kind != engine::PointerEvent::Kind::Down) continue;
        // Set for presses on buttons and below the tap area as well, so the polled mouse button
        // further down cannot count the same press a second time.
        stamped = true;
        if (event.position.y >= tapAreaFrom && !OnButton(event.position)) {
            // Uses the moment of the press rather than of the frame; the difference can be most of
            // a frame, which matters when errors are measured in milliseconds.
            Tap(engine::MusicClock::SongTimeAt(event.secondsBeforeFrame));
        }
    }
    const engine::Vector2 pointer = engine::Input::mousePosition();
    // Stands in when the frame brought no press event. There is no time stamp here, so the current
    // song time has to do.
    if (!stamped && engine::Input::GetMouseButtonDown(0) && pointer.y >= tapAreaFrom && !OnButton(pointer)) {
        Tap(engine::MusicClock::SongTime());
    }
    // Space always taps; Enter taps unless it pressed the focused button.
    for (const engine::KeyEvent& key : engine::Input::KeyEvents()) {
        if (!key.down) continue;
        if (key.key == engine::KeyCode::Space ||
            (key.key == engine::KeyCode::Return && !engine::EventSystem::keyPressUsed())) {
            Tap(engine::MusicClock::SongTimeAt(key.secondsBeforeFrame));
        }
    }
}

void CalibrationController::TakeKeys() {
    using engine::Input;
    using engine::KeyCode;
    // The buttons take the focus keys like every screen's (UiFocus); Space is the taps' in the
    // audio step.
    engine::UiFocus::spacePresses = step_ == Step::Visual;
    if (Input::GetKeyDown(KeyCode::Escape)) {
        // Leaving the screen ends the key handling, so an arrow pressed in the same frame no
        // longer moves the offset.
        btnCancelClick();
        return;
    }
    if (step_ == Step::Visual) {
        if (Input::GetKeyDown(KeyCode::LeftArrow)) btnMinusClick();
        if (Input::GetKeyDown(KeyCode::RightArrow)) btnPlusClick();
    }
}

void CalibrationController::ShowUsable() {
    // Reads `interactable` and sets just the looks, so it must run after that flag has been
    // changed. Empty handles and buttons without a picture or caption are passed over.
    for (const auto* handle : {&btnAccept, &btnRetry, &btnMinus, &btnPlus, &btnStep, &btnBack}) {
        engine::Button* b = handle->Get();
        if (b == nullptr) continue;
        if (auto* image = b->gameObject().GetComponent<engine::Image>()) {
            image->color = b->interactable ? engine::Color::white() : kDimmed;
        }
        // A button that cannot be pressed yet looks it: its caption fades with its picture.
        if (auto* caption = b->gameObject().GetComponentInChildren<engine::Text>()) {
            caption->color.a = b->interactable ? 1.0F : kDimmed.a;
        }
    }
}

void CalibrationController::Tap(double songSeconds) {
    double error = 0;
    // A tap the session turns down leaves the error line and the screen as they were.
    if (!session_.Tap(songSeconds, &error)) return;
    // The newest error goes in front, so trimming drops the oldest.
    line_ = Signed(error) + (line_.empty() ? "" : " " + line_);
    // Cuts at a space so that no number is split. Sixteen entries like "+12" make 63 characters;
    // the last space up to position 60 is at 59, which leaves fifteen whole entries.
    if (line_.size() > 60) line_.resize(line_.rfind(' ', 60));
    ShowResult();
}

// Worked out afresh on each call, so a changed offset shows in the suggestion at once.
CalibrationResult CalibrationController::Result() const {
    return session_.Result(TimingSettings::AudioOffsetInForceMs());
}

void CalibrationController::ShowResult() {
    const CalibrationResult result = Result();
    const bool audio = step_ == Step::Audio;
    if (engine::Text* text = txtStep.Get()) {
        text->text = audio ? "1 / 2  TAP ALONG WITH THE CLICKS" : "2 / 2  MOVE THE FLASH ONTO THE CLICK";
    }
    if (engine::Text* taps = txtTaps.Get()) {
        taps->text = audio
                         ? "Taps: " + std::to_string(result.taps) + " / " +
                               std::to_string(OffsetCalibration::kMinTaps) + (line_.empty() ? "" : "\n" + line_ + " ms")
                         : "Left and Right move it 1 ms";
    }
    if (engine::Text* text = txtResult.Get()) {
        if (!audio) {
            text->text = "The star should flash as you hear each click";
        } else if (result.taps == 0) {
            text->text = "Tap, Space or Enter on each click";
        } else {
            text->text = "Median " + Signed(result.medianMs) + " ms, spread " +
                         std::to_string(std::lround(result.spreadMs)) + " ms\n" +
                         (result.ready ? "Suggested audio offset " + std::to_string(result.suggestedOffsetMs) + " ms"
                                       : "Keep tapping");
        }
    }
    if (engine::Text* text = txtOffset.Get()) {
        // to_string writes the minus sign itself, so just the plus is added: 12 gives "+12", -3
        // gives "-3" and 0 stays "0".
        const int ms = audio ? TimingSettings::AudioOffsetInForceMs() : TimingSettings::VisualOffsetInForceMs();
        text->text = std::string(audio ? "AUDIO " : "VISUAL ") + (ms > 0 ? "+" : "") + std::to_string(ms) + " ms";
    }
    // Starts at 1 so that an empty histogram does not divide by zero.
    int most = 1;
    for (int count : result.histogram) most = std::max(most, count);
    for (std::size_t k = 0; k < bars.size(); ++k) {
        engine::RectTransform* bar = bars[k].Get();
        if (bar == nullptr) continue;
        bar->gameObject().SetActive(audio);
        const float share = static_cast<float>(result.histogram[k]) / static_cast<float>(most);
        engine::Vector2 size = bar->sizeDelta;
        // Heights are relative to the fullest bin, which gets the full 180: 2 taps against 8 give
        // 45. Empty bins keep a height of 6, so the row of bars stays visible.
        size.y = std::max(6.0F, share * kBarHeight);
        bar->sizeDelta = size;
    }
    if (engine::Button* accept = btnAccept.Get()) accept->interactable = result.ready;
    SetActive(btnAccept, audio);
    SetActive(btnRetry, audio);
    if (engine::Button* next = btnStep.Get()) {
        if (auto* caption = next->gameObject().GetComponentInChildren<engine::Text>()) {
            caption->text = audio ? "VISUAL >" : "< AUDIO";
        }
    }
    // Comes last because the Accept button's state was set above.
    ShowUsable();
}

void CalibrationController::btnAcceptClick() {
    const CalibrationResult result = Result();
    // Tested here too, since the method is public and can be called without the button.
    if (!result.ready) return;
    TimingSettings::SetAudioOffsetMs(result.suggestedOffsetMs);
    // The marker now flashes with the new offset, for the player to check by eye.
    btnRetryClick();
}

// Nothing needs saving here, because each change of an offset is stored when it is made.
void CalibrationController::btnCancelClick() { engine::SceneManager::LoadScene(kListSongScene); }

void CalibrationController::btnRetryClick() {
    session_.Clear();
    line_.clear();
    ShowResult();
}

// The session is kept, so the taps are still there when the player returns to the audio step.
// Space changes its role in the next Update, through TakeKeys.
void CalibrationController::btnStepClick() {
    step_ = step_ == Step::Audio ? Step::Visual : Step::Audio;
    ShowResult();
}

// Steps from the offset in force, so repeated presses add up.
void CalibrationController::btnMinusClick() {
    if (step_ == Step::Audio) {
        TimingSettings::SetAudioOffsetMs(TimingSettings::AudioOffsetInForceMs() - 1);
    } else {
        TimingSettings::SetVisualOffsetMs(TimingSettings::VisualOffsetInForceMs() - 1);
    }
    ShowResult();
}

void CalibrationController::btnPlusClick() {
    if (step_ == Step::Audio) {
        TimingSettings::SetAudioOffsetMs(TimingSettings::AudioOffsetInForceMs() + 1);
    } else {
        TimingSettings::SetVisualOffsetMs(TimingSettings::VisualOffsetInForceMs() + 1);
    }
    ShowResult();
}

}  // namespace starhop
