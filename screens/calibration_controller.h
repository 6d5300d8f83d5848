#pragma once
// The audio-offset calibration screen: a metronome plays on the song clock; the player taps along
// for at least 16 clicks and sees each tap's error, the mean and the spread, then accepts the
// suggested offset or cancels. A marker flashes on each click as the song clock places it, so the
// player can check the offset by eye once accepted.
#include <memory>
#include <string>

#include "engine/audio_clip.h"
#include "engine/audio_source.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/ui_button.h"
#include "engine/ui_text.h"
#include "screens/offset_calibration.h"

namespace starhop {

class CalibrationController : public engine::Component {
public:
    static constexpr double kFirstClick = 1.0;
    static constexpr double kPeriod = 0.5;
    static constexpr int kClicks = 48;
    static constexpr double kFlashSeconds = 0.08;
    // Only taps above this share of the screen's height count: the buttons sit below it.
    static constexpr float kTapAreaFrom = 0.25F;

    engine::Handle<engine::AudioSource> metronome;
    engine::Handle<engine::Text> txtTaps;       // "Taps: 5 / 16" and the last errors
    engine::Handle<engine::Text> txtResult;     // mean, spread and the suggestion
    engine::Handle<engine::GameObject> marker;  // flashes on the click
    engine::Handle<engine::Button> btnAccept;

    // The metronome's clicks: a short decaying tone on every click time.
    [[nodiscard]] static std::shared_ptr<engine::AudioClip> MetronomeClip();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // A tap at this song time (the screen's pointer presses come here).
    void Tap(double songSeconds);
    void btnAcceptClick();
    void btnCancelClick();
    void btnRetryClick();

    [[nodiscard]] const OffsetCalibration& Session() const { return session_; }
    [[nodiscard]] CalibrationResult Result() const;

private:
    void ShowResult();

    OffsetCalibration session_{kFirstClick, kPeriod};
    std::string line_;
};

}  // namespace starhop
