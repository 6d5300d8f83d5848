#pragma once
// The timing calibration screen, in two steps over one metronome on the song clock:
// - Audio: the player taps along with the clicks (pointer above the buttons, Space or Enter) for
//   at least 16 clicks and sees each tap's error, the median and a small histogram; Accept
//   (dimmed until there are enough taps) stores the offset in force plus the median.
// - Visual: a star flashes on each click where the picture should show it; the player moves the
//   visual offset a millisecond at a time (the - and + buttons, or Left/Right) until the flash
//   and the click come together.
// Each step also nudges its own offset by 1 ms. Keys: Up/Down move the focus over the buttons,
// Enter presses the focused one (a tap while none has the focus), Space always taps in the audio
// step, Escape goes back to the song list.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio_clip.h"
#include "engine/audio_source.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/ui_button.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"
#include "screens/offset_calibration.h"

namespace starhop {

class CalibrationController : public engine::Component {
public:
    enum class Step { Audio, Visual };
    static constexpr double kFirstClick = 1.0;
    static constexpr double kPeriod = 0.5;
    static constexpr int kClicks = 48;
    static constexpr double kFlashSeconds = 0.08;
    // Only taps above this share of the screen's height count: the buttons sit below it.
    static constexpr float kTapAreaFrom = 0.25F;
    static constexpr float kBarHeight = 180;  // a histogram bar holding every tap

    engine::Handle<engine::AudioSource> metronome;
    engine::Handle<engine::Text> txtStep;       // which step, and what to do
    engine::Handle<engine::Text> txtTaps;       // "Taps: 5 / 16" and the last errors
    engine::Handle<engine::Text> txtResult;     // median, spread and the suggestion
    engine::Handle<engine::Text> txtOffset;     // the offset this step sets, in force now
    engine::Handle<engine::GameObject> marker;  // flashes on the click
    std::array<engine::Handle<engine::RectTransform>, CalibrationResult::kHistogramBins> bars;
    engine::Handle<engine::Button> btnAccept;
    engine::Handle<engine::Button> btnRetry;
    engine::Handle<engine::Button> btnStep;
    engine::Handle<engine::Button> btnMinus;
    engine::Handle<engine::Button> btnPlus;
    engine::Handle<engine::Button> btnBack;

    // The metronome's clicks: a short decaying tone on every click time.
    [[nodiscard]] static std::shared_ptr<engine::AudioClip> MetronomeClip();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // A tap at this song time (the screen's pointer presses and tap keys come here).
    void Tap(double songSeconds);
    void btnAcceptClick();
    void btnCancelClick();
    void btnRetryClick();
    // Audio step <-> visual step.
    void btnStepClick();
    // The offset of this step, 1 ms down or up (stored at once).
    void btnMinusClick();
    void btnPlusClick();

    [[nodiscard]] Step step() const { return step_; }
    [[nodiscard]] const OffsetCalibration& Session() const { return session_; }
    [[nodiscard]] CalibrationResult Result() const;

private:
    void ShowResult();
    void TakeTaps();
    void TakeKeys();
    // A button that cannot be pressed yet looks it.
    void ShowUsable();

    OffsetCalibration session_{kFirstClick, kPeriod};
    std::string line_;
    Step step_ = Step::Audio;
};

}  // namespace starhop
