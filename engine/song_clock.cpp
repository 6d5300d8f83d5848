/*
 * Keeps song time as real time plus an offset: Restart sets the offset outright, Update corrects
 * it from each report, and At reads it back without passing the latest result.
 */
#include "engine/song_clock.h"

#include <algorithm>
#include <cmath>

namespace engine {

void SongClock::Restart(double realSeconds, double songSeconds) {
    offset_ = songSeconds - realSeconds;
    now_ = songSeconds;
    started_ = true;
}

double SongClock::Update(double realSeconds, double reportedSongSeconds) {
    if (!started_) {
        Restart(realSeconds, reportedSongSeconds);
        return now_;
    }
    const double error = reportedSongSeconds - (realSeconds + offset_);
    if (std::fabs(error) > kSnapSeconds) {
        offset_ = reportedSongSeconds - realSeconds;
    } else {
        // A report 0.020 s ahead moves the offset by 0.005 s, one as far behind by only 0.0008 s.
        offset_ += error * (error > 0 ? kAheadGain : kBehindGain);
    }
    now_ = std::max(now_, realSeconds + offset_);
    return now_;
}

double SongClock::At(double realSeconds) const { return std::min(now_, realSeconds + offset_); }

}  // namespace engine
