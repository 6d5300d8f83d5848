#pragma once
// Test music whose beats are known: a kick on every beat and short tones on chosen half beats,
// and the changes the charter has to cope with (noise, a drifting tempo, a silent intro), each
// carrying the known beat times along. For tests and the accuracy check, not for the game.
#include <cstdint>
#include <vector>

namespace starhop {

struct SynthOptions {
    float bpm = 120;
    float seconds = 60;
    float firstBeat = 2;  // the music starts here
    int frequency = 22050;
    std::uint32_t seed = 1;
    float noteChance = 0.6F;  // per half beat
    bool kicks = true;
};

struct KnownSong {
    std::vector<float> mono;
    int frequency = 0;
    std::vector<float> notes;  // where kicks and tones start: the beats a chart should hop on
    float bpm = 0;
};

[[nodiscard]] KnownSong SynthesizeSong(const SynthOptions& options);

// Music without a tune: a click track (a short 1 kHz blip on every beat) and a drum loop (kick
// on beats 1 and 3, a snare of noise on 2 and 4, hi-hats on the eighths). `notes`: every beat.
[[nodiscard]] KnownSong SynthesizeClickTrack(float bpm, float seconds, int frequency = 22050);
[[nodiscard]] KnownSong SynthesizeDrumLoop(float bpm, float seconds, int frequency = 22050);
// What is no music: steady white noise, no notes.
[[nodiscard]] KnownSong SynthesizeNoise(float seconds, int frequency = 22050, std::uint32_t seed = 3);

// White noise at `snrDb` below the song's mean power.
void AddNoise(KnownSong& song, float snrDb, std::uint32_t seed = 7);
// Plays the song at a rate going from `startRate` to `endRate` (1: as it is) over its length.
void DriftTempo(KnownSong& song, float startRate, float endRate);
void AddSilentIntro(KnownSong& song, float seconds);

}  // namespace starhop
