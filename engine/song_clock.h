#pragma once
// The song position the game follows, built from the audio device's reports. A device reports its
// playback point in steps (a mix period at a time) and a little late or early from one read to
// the next; between reports the clock runs on the real clock and leans on each report:
// - it never runs backwards;
// - a report within kSnapSeconds pulls it gently: harder when the report is ahead (the device
//   has just mixed a period) than when it is behind (the device has not yet), so it rides on
//   the reports' leading edge without showing their steps;
// - a report further off than kSnapSeconds (the game stalled, a seek, a device that stood still
//   or jumped back) re-bases the clock on it; where that would go backwards it holds still until
//   the song has caught up.
namespace engine {

class SongClock {
public:
    // About two and a half frames at 60 Hz: more than a device's mix steps, less than a hitch.
    static constexpr double kSnapSeconds = 0.040;
    static constexpr double kAheadGain = 0.25;
    static constexpr double kBehindGain = 0.04;

    // The song is at `songSeconds` at real time `realSeconds` (play, seek, resume): no smoothing
    // across the jump, backwards included.
    void Restart(double realSeconds, double songSeconds);
    // One reading of the device: the song at `reportedSongSeconds` at real time `realSeconds`.
    // Returns the smoothed song time for that moment.
    double Update(double realSeconds, double reportedSongSeconds);

    [[nodiscard]] double Now() const { return now_; }
    // The song time at a real moment at or before the last update (an input event's stamp).
    [[nodiscard]] double At(double realSeconds) const;
    [[nodiscard]] bool Started() const { return started_; }

private:
    double offset_ = 0;  // song time minus real time, as the clock runs
    double now_ = 0;
    bool started_ = false;
};

}  // namespace engine
