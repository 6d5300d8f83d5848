#pragma once
// Charting a song from its sound: a beat grid tracked on the onset envelope (thinned to bars or
// split into half beats by difficulty), and a hop on every grid slot where the melody (the
// loudest voice of the harmonic part, in its upper register) starts a note and the song sounds.
// The result is the beat-time text a level reads, with the spacing (`distanceBeat`) its filter
// needs for a playable stream.
#include <stop_token>
#include <string>
#include <vector>

#include "content/note_data.h"

namespace starhop {

struct BeatChart {
    std::vector<float> beats;  // hop times in seconds, ascending
    float bpm = 0;             // tempo estimate, from the tracked beats
    bool bpmConfident = true;  // clear enough to tell the player
    float beatClarity = 0;     // the beat's pulse strength against no beat at all (BeatTrack)
    // What told music from noise and speech, for the evaluation.
    float flatness = 0;
    float pauses = 0;
    float steadiness = 0;
    float distanceBeat = 0;
    float seconds = 0;        // the song's length
    float playedSeconds = 0;  // from the sound's start to the start of its fade
    int levelJumps = 0;       // how many hops the level's filter keeps with `distanceBeat`
    [[nodiscard]] std::string BeatText() const;
};

// What a difficulty asks of the chart.
// Like the built-in charts: SuperEasy hops on bars, Easy on half bars, Normal on beats,
// Advanced on beats and the strongest off-beats, SuperHard on half beats, each only where a
// note starts.
struct ChartProfile {
    int slotsPerBeat = 1;         // grid slots a beat: 2 for half beats
    int beatsPerSlot = 1;         // or one slot every so many beats (a bar's downbeats: 4)
    float minJumpSeconds = 0.6F;  // the spacing of jumps the level should keep at least
    float offBeatFactor = 1;      // with half beats: how much harder an off-beat must start
    // The difficulty's band: jumps the level keeps a second of played music (from the sound's
    // start to its fade). A chart outside it gains the strongest starts left out or loses its
    // weakest hops until it is inside, where the music allows.
    float leastJumpsPerSecond = 0;
    float mostJumpsPerSecond = 100;
};
[[nodiscard]] ChartProfile ProfileFor(Difficulty difficulty);

// `mono` at `frequency` frames a second (22 kHz suits). Throws ImportError (naming `name`) when
// the song holds too few beats to chart, for instance when it is silence.
[[nodiscard]] BeatChart ChartBeats(const std::vector<float>& mono, int frequency, Difficulty difficulty,
                                   const std::string& name, const std::stop_token& stop = {});

}  // namespace starhop
