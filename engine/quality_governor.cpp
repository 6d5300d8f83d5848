/*
 * Moves the quality level according to how long frames take. OnFrame gathers frames into a window,
 * and EndWindow judges each full window, steps the level at most once and starts the next. A fixed
 * choice stops the gathering altogether.
 */
#include "engine/quality_governor.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/quality_settings.h"

namespace engine {

void QualityGovernor::SetChoice(std::optional<int> fixedLevel) {
    if (fixedLevel) {
        QualitySettings::SetQualityLevel(*fixedLevel);  // clamped to the levels there are
        // Reads the level back so that Choice() reports the one in force: asking for 9 with six
        // levels stores 5.
        fixedLevel = QualitySettings::GetQualityLevel();
    }
    choice_ = fixedLevel;
    Reset();
}

void QualityGovernor::Reset() {
    measuring_ = true;
    windowStart_ = -1;
    frames_ = misses_ = 0;
    roomSeconds_ = 0;
    // Far enough in the past that no level counts as recently missed.
    missedAt_.fill(-1e9);
}

void QualityGovernor::OnFrame(double workSeconds, double nowSeconds) {
    if (choice_ || workSeconds >= kHitchSeconds) return;
    if (windowStart_ < 0) windowStart_ = nowSeconds;
    // Frames past the 512th are still counted, and can still be misses, but do not enter the
    // median.
    if (frames_ < work_.size()) work_[frames_] = static_cast<float>(workSeconds);
    ++frames_;
    if (workSeconds > kTargetSeconds * kMissFactor) ++misses_;
    if (nowSeconds - windowStart_ >= (measuring_ ? kMeasureSeconds : kSustainSeconds)) EndWindow(nowSeconds);
}

void QualityGovernor::EndWindow(double nowSeconds) {
    const double length = nowSeconds - windowStart_;
    const std::size_t kept = std::min(frames_, work_.size());
    const auto middle = work_.begin() + static_cast<std::ptrdiff_t>(kept / 2);
    // Partial sorting is enough for the median. OnFrame has counted at least one frame by now, so
    // middle lies inside the kept range.
    std::nth_element(work_.begin(), middle, work_.begin() + static_cast<std::ptrdiff_t>(kept));
    const double median = *middle;
    const int level = QualitySettings::GetQualityLevel();
    // A strict majority: of 30 frames, 16 over 20 ms are a miss, 15 are not.
    const bool missing = misses_ * 2 > frames_;
    bool steppedDown = false;
    if (missing) {
        missedAt_[static_cast<std::size_t>(level)] = nowSeconds;
        roomSeconds_ = 0;
        if (level > 0) {
            QualitySettings::SetQualityLevel(level - 1);
            steppedDown = true;
            LogInfo("Quality: frames miss " + std::to_string(static_cast<int>(1 / kTargetSeconds)) + " Hz at " +
                    std::string(QualitySettings::names[static_cast<std::size_t>(level)]) + ", now " +
                    std::string(QualitySettings::CurrentName()));
        }
    } else if (median < kTargetSeconds * kHeadroomFactor) {
        roomSeconds_ += length;
        const auto above = static_cast<std::size_t>(level + 1);
        // With windows of about three seconds, the ten seconds are reached at the fourth roomy one
        // in a row.
        if (roomSeconds_ >= kRoomSeconds && above < missedAt_.size() &&
            nowSeconds - missedAt_[above] >= kRetrySeconds) {
            QualitySettings::SetQualityLevel(level + 1);
            roomSeconds_ = 0;
            LogInfo("Quality: room to spare at " +
                    std::string(QualitySettings::names[static_cast<std::size_t>(level)]) + ", now " +
                    std::string(QualitySettings::CurrentName()));
        }
    } else {
        // A median of 10 ms or more meets the target but leaves no room, so the count starts over.
        roomSeconds_ = 0;
    }
    // Short windows go on only while each one steps down; the first that does not switches to long
    // ones until Reset().
    measuring_ = measuring_ && steppedDown;
    windowStart_ = nowSeconds;
    frames_ = misses_ = 0;
}

}  // namespace engine
