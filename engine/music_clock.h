#pragma once
// The song clock the game runs on. While the followed song (the level's music) plays through an
// audio device, the frame loop takes each frame's game time from the song as the player hears
// it: the device's playback point, less its output latency and the player's audio offset,
// smoothed by a SongClock, plus the visual offset (the picture reaches the eye later than the
// frame is drawn, so the world is drawn that much ahead). So the runner, its hops and delayed
// routines stay with the music at any display rate and through hitches. Headless runs leave
// device leading off and keep the fixed clock, so replays and tests stay exact; there the song
// time is the voice's position.
//
// Play and seek put the game at the song's new position: it waits there until the player hears
// it. Resume (after a pause, a suspension, a lost focus) keeps the game where it stood and
// re-bases the clock on what the device then reports, so any number of pauses leaves the game
// exactly as far from the music as before. While the frame loop is suspended (a full-screen ad
// in front) the followed song is paused with the game and resumed with it.
#include <optional>

#include "engine/handle.h"
#include "engine/song_clock.h"

namespace engine {

class AudioSource;

struct AudioPlaybackReading {
    double position = 0;
    double latency = 0;
};

class MusicClock {
public:
    // The desktop turns it on once its audio device is open.
    static void SetDeviceLed(bool on) { deviceLed_ = on; }
    [[nodiscard]] static bool DeviceLed() { return deviceLed_; }

    static void Follow(AudioSource& source);
    static void Unfollow(const AudioSource& source);
    [[nodiscard]] static bool IsFollowing(const AudioSource& source);

    // How much later than the device reports the player hears the sound (Bluetooth headphones:
    // 0.15-0.25 s); the song clock lags by it.
    static void SetOffsetSeconds(double seconds) { offset_ = seconds; }
    [[nodiscard]] static double OffsetSeconds() { return offset_; }
    // How much later than the frame is drawn the player sees it; game time leads the heard song
    // by it while the song leads.
    static void SetVisualOffsetSeconds(double seconds) { visual_ = seconds; }
    [[nodiscard]] static double VisualOffsetSeconds() { return visual_; }
    // How far game time is ahead of the heard song this frame (the visual offset while leading).
    [[nodiscard]] static double VisualLeadSeconds() { return leading_ ? visual_ : 0.0; }

    // The followed song jumped to `songSeconds` (play, seek): the game stands at that point.
    static void NoteJump(double songSeconds);
    // The followed song goes on from where it was paused: the game goes on from where it stands.
    static void NoteResume();

    // The song time of this frame, as the player hears it; 0 when nothing is followed.
    [[nodiscard]] static double SongTime();
    // The song time `secondsBeforeFrame` before this frame began (an input event's stamp).
    [[nodiscard]] static double SongTimeAt(double secondsBeforeFrame);
    // How much song time before this frame's an event stamped `secondsBeforeFrame` happened, in
    // whole microseconds while the song leads, so a recorded run carries it exactly:
    // SongTimeAt(s) is SongTime() - SongAge(s).
    [[nodiscard]] static double SongAge(double secondsBeforeFrame);
    // The song the player hears at this very moment by the device's latest report, unsmoothed:
    // a sound meant for heard song time t, started t - HeardNow() from now, meets the music in the
    // device's mix to the sample. Headless (and without a followed song) it is SongTime().
    [[nodiscard]] static double HeardNow();
    // The song leads game time this frame.
    [[nodiscard]] static bool Leading() { return leading_; }

    // Frame loop only: the game seconds of the frame that starts at real time `realNow`, when the
    // song leads.
    [[nodiscard]] static std::optional<double> FrameSeconds(double realNow);
    static void OnSuspended(bool suspended);
    static void Reset();

    // A recorded run played again: each frame's song state comes from its tape (whether the song
    // led, the step, the song time where it did not lead) instead of a device; event stamps are
    // the song ages the recording carries.
    static void SetTaped(bool taped) { taped_ = taped; }
    [[nodiscard]] static bool Taped() { return taped_; }
    static void PlayTapedFrame(bool leading, double step, std::optional<double> songTime);

    // The last device reading (position and output latency), for the timing log.
    [[nodiscard]] static AudioPlaybackReading LastReading() { return reading_; }

private:
    static inline Handle<AudioSource> followed_;
    static inline SongClock clock_;
    static inline bool deviceLed_ = false;
    static inline bool leading_ = false;
    static inline bool pausedBySuspend_ = false;
    static inline double offset_ = 0;
    static inline double visual_ = 0;
    static inline std::optional<double> jump_;
    static inline double gameSong_ = 0;  // the game time the song leads, heard song + visual offset
    static inline bool taped_ = false;
    static inline double tapedSong_ = 0;  // the song time of frames the song does not lead
    static inline double frameReal_ = 0;
    static inline AudioPlaybackReading reading_;
};

}  // namespace engine
