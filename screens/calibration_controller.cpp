/*
 * Runs the audio-offset calibration by ear and eye. Start puts the song clock on the metronome;
 * Update turns pointer presses into song times, and Tap passes them to the session, which judges
 * each one. ShowResult redraws the texts and the accept button after each change. Accepting saves
 * the suggested offset and starts a new session under it.
 */
#include "screens/calibration_controller.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/music_clock.h"
#include "engine/scene_manager.h"
#include "screens/scene_flow.h"
#include "screens/timing_settings.h"

namespace starhop {

namespace {
constexpr int kClipRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// Rounds to whole milliseconds and always shows the sign: 12.4 becomes "+12".
std::string Signed(double ms) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%+.0f", ms);
    return text.data();
}
}  // namespace

std::shared_ptr<engine::AudioClip> CalibrationController::MetronomeClip() {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "metronome";
    clip->channels = 1;
    clip->frequency = kClipRate;
    // 1.0 + 48 * 0.5 + 0.5 = 25.5 s, or 1124550 frames. The last click starts at 24.5 s, so it
    // fits with room to spare.
    const double seconds = kFirstClick + kClicks * kPeriod + 0.5;
    clip->frames = static_cast<int>(seconds * kClipRate);
    clip->samples.assign(static_cast<std::size_t>(clip->frames), 0.0F);
    // 1470 frames, about 33 ms; by then the decay below has brought the tone down to about 0.4 %
    // of its start, so the cut makes no click of its own.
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

void CalibrationController::Start() {
    if (engine::AudioSource* source = metronome.Get()) {
        engine::MusicClock::Follow(*source);
        source->Play();
    }
    ShowResult();
}

void CalibrationController::OnDestroy() {
    // Undoes the Follow in Start, so the clock does not go on following the source of a closed
    // screen.
    if (engine::AudioSource* source = metronome.Get()) engine::MusicClock::Unfollow(*source);
}

void CalibrationController::Update() {
    engine::AudioSource* source = metronome.Get();
    // The clicks go round again for as long as the screen is open.
    if (source != nullptr && !source->isPlaying()) source->Play();
    const float tapAreaFrom = kTapAreaFrom * static_cast<float>(engine::Screen::height());
    bool stamped = false;
    for (const engine::PointerEvent& event : engine::Input::PointerEvents()) {
        if (event.kind != engine::PointerEvent::Kind::Down) continue;
        // Set for a press outside the tap area too, so the mouse fallback below does not handle
        // the same press a second time.
        stamped = true;
        // The press is timed when it happened, not when the frame began to handle it.
        if (event.position.y >= tapAreaFrom) Tap(engine::MusicClock::SongTimeAt(event.secondsBeforeFrame));
    }
    if (!stamped && engine::Input::GetMouseButtonDown(0) && engine::Input::mousePosition().y >= tapAreaFrom) {
        Tap(engine::MusicClock::SongTime());
    }
    if (engine::GameObject* flash = marker.Get()) {
        // The four added periods (2 s) keep the value positive from song time -1 on, as fmod keeps
        // the sign of its input. At 1.53 s it is fmod(2.53, 0.5) = 0.03, within the 0.08 s flash.
        const double sinceClick = std::fmod(engine::MusicClock::SongTime() - kFirstClick + kPeriod * 4, kPeriod);
        flash->SetActive(engine::MusicClock::SongTime() >= kFirstClick - 0.01 && sinceClick < kFlashSeconds);
    }
}

void CalibrationController::Tap(double songSeconds) {
    double error = 0;
    // A tap the session turns down leaves the texts as they are.
    if (!session_.Tap(songSeconds, &error)) return;
    line_ = Signed(error) + (line_.empty() ? "" : " " + line_);
    // The newest error stands first, so the cut at a space drops whole old entries. An entry has
    // at most 15 characters, so there is a space to find.
    if (line_.size() > 60) line_.resize(line_.rfind(' ', 60));
    ShowResult();
}

CalibrationResult CalibrationController::Result() const {
    return session_.Result(TimingSettings::Load().audioOffsetMs);
}

void CalibrationController::ShowResult() {
    const CalibrationResult result = Result();
    if (engine::Text* taps = txtTaps.Get()) {
        taps->text = "Taps: " + std::to_string(result.taps) + " / " + std::to_string(OffsetCalibration::kMinTaps) +
                     (line_.empty() ? "" : "\n" + line_ + " ms");
    }
    if (engine::Text* text = txtResult.Get()) {
        const int current = TimingSettings::Load().audioOffsetMs;
        if (result.taps == 0) {
            text->text = "Tap along with the clicks\nOffset now " + std::to_string(current) + " ms";
        } else {
            text->text = "Mean " + Signed(result.meanMs) + " ms, spread " +
                         std::to_string(std::lround(result.spreadMs)) + " ms\n" +
                         (result.ready ? "Suggested offset " + std::to_string(result.suggestedOffsetMs) + " ms (now " +
                                             std::to_string(current) + ")"
                                       : "Keep tapping");
        }
    }
    if (engine::Button* accept = btnAccept.Get()) accept->interactable = result.ready;
}

void CalibrationController::btnAcceptClick() {
    const CalibrationResult result = Result();
    if (!result.ready) return;
    TimingSettings::SetAudioOffsetMs(result.suggestedOffsetMs);
    // The marker now flashes with the new offset, for the player to check by eye.
    btnRetryClick();
}

void CalibrationController::btnCancelClick() { engine::SceneManager::LoadScene(kListSongScene); }

void CalibrationController::btnRetryClick() {
    session_.Clear();
    line_.clear();
    ShowResult();
}

}  // namespace starhop
