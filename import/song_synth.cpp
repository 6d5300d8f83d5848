/*
 * Builds mono test signals by adding decaying sines and noise into a zeroed buffer, and records
 * chosen onsets, in seconds, in `notes`. The generators return a fresh KnownSong; the modifiers at
 * the end change one in place, and those that move audio in time move `notes` with it. Their order
 * counts: noise is scaled to the mean power of the buffer as it stands, so a silent intro added
 * first makes it weaker.
 */
#include "import/song_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace starhop {

namespace {
// Adds to what is there, so tones may overlap, and cuts the tail at the buffer's end. `start` must
// not be negative, as it becomes an unsigned index. `decay` is a rate per second, unlike
// AddBurst's time constant: 18 over 0.2 s fades to e^-3.6, about 3%.
void AddTone(std::vector<float>& mono, int frequency, float start, float hz, float amplitude, float seconds,
             float decay) {
    const auto first = static_cast<std::size_t>(start * static_cast<float>(frequency));
    const auto count = static_cast<std::size_t>(seconds * static_cast<float>(frequency));
    for (std::size_t k = 0; k < count && first + k < mono.size(); ++k) {
        const double t = static_cast<double>(k) / frequency;
        mono[first + k] +=
            static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * t) * std::exp(-t * decay));
    }
}
// A burst of noise fading with time constant `decay` seconds.
void AddBurst(std::vector<float>& mono, int frequency, float start, float amplitude, float seconds, float decay,
              std::mt19937& random) {
    std::normal_distribution<float> noise(0, amplitude);
    const auto first = static_cast<std::size_t>(start * static_cast<float>(frequency));
    const auto count = static_cast<std::size_t>(seconds * static_cast<float>(frequency));
    for (std::size_t k = 0; k < count && first + k < mono.size(); ++k) {
        mono[first + k] += noise(random) * std::exp(-static_cast<float>(k) / (decay * static_cast<float>(frequency)));
    }
}

KnownSong Silent(float bpm, float seconds, int frequency) {
    KnownSong song;
    song.frequency = frequency;
    song.bpm = bpm;
    song.mono.assign(static_cast<std::size_t>(seconds * static_cast<float>(frequency)), 0.0F);
    return song;
}
}  // namespace

KnownSong SynthesizeClickTrack(float bpm, float seconds, int frequency) {
    KnownSong song = Silent(bpm, seconds, frequency);
    // `bpm` must be positive for the loop to advance; at 120 the clicks fall at 0.5, 1.0, 1.5 s
    // and so on.
    for (float t = 0.5F; t < seconds - 0.1F; t += 60.0F / bpm) {
        AddTone(song.mono, frequency, t, 1000, 0.8F, 0.012F, 500);
        song.notes.push_back(t);
    }
    return song;
}

KnownSong SynthesizeDrumLoop(float bpm, float seconds, int frequency) {
    KnownSong song = Silent(bpm, seconds, frequency);
    std::mt19937 random(5);
    const float beat = 60.0F / bpm;
    int count = 0;
    for (float t = 0.5F; t < seconds - 0.5F; t += beat, ++count) {
        if (count % 2 == 0) {
            AddTone(song.mono, frequency, t, 55, 0.8F, 0.2F, 18);
        } else {
            AddBurst(song.mono, frequency, t, 0.35F, 0.15F, 0.04F, random);
        }
        AddBurst(song.mono, frequency, t, 0.1F, 0.03F, 0.006F, random);
        // The off-beat hat sounds but stays out of `notes`, which holds whole beats.
        AddBurst(song.mono, frequency, t + beat / 2, 0.1F, 0.03F, 0.006F, random);
        song.notes.push_back(t);
    }
    return song;
}

KnownSong SynthesizeNoise(float seconds, int frequency, std::uint32_t seed) {
    KnownSong song = Silent(0, seconds, frequency);
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0, 0.2F);
    for (float& sample : song.mono) sample = noise(random);
    return song;
}

KnownSong SynthesizeSong(const SynthOptions& options) {
    KnownSong song;
    song.frequency = options.frequency;
    song.bpm = options.bpm;
    song.mono.assign(static_cast<std::size_t>(options.seconds * static_cast<float>(options.frequency)), 0.0F);
    std::mt19937 random(options.seed);
    std::uniform_real_distribution<float> chance(0, 1);
    std::uniform_int_distribution<int> pitch(0, 11);
    const float period = 60.0F / options.bpm;
    for (int beat = 0;; ++beat) {
        // Computed from the beat number rather than summed, so rounding errors do not build up
        // over a long song.
        const float t = options.firstBeat + period * static_cast<float>(beat);
        if (t > options.seconds - 1) break;
        if (options.kicks) {
            AddTone(song.mono, song.frequency, t, 60, 0.5F, 0.15F, 25);
            song.notes.push_back(t);
        }
        for (const float half : {0.0F, 0.5F}) {
            // A pitch is drawn only for tones that sound, so another `noteChance` also changes the
            // later pitches of the same seed; kicks draw nothing and leave the tones alone.
            if (chance(random) >= options.noteChance) continue;
            const float start = t + half * period;
            // With kicks on, the beat itself is already listed and would appear twice.
            if (half != 0 || !options.kicks) song.notes.push_back(start);
            const float hz = 440.0F * std::pow(2.0F, static_cast<float>(pitch(random)) / 12.0F);
            AddTone(song.mono, song.frequency, start, hz, 0.3F, 0.2F, 10);
        }
    }
    return song;
}

void AddNoise(KnownSong& song, float snrDb, std::uint32_t seed) {
    double power = 0;
    for (const float sample : song.mono) power += static_cast<double>(sample) * sample;
    power /= static_cast<double>(std::max<std::size_t>(1, song.mono.size()));
    // A mean power of 0.01 at 10 dB calls for noise power 0.001, a deviation of about 0.032.
    const auto deviation = static_cast<float>(std::sqrt(power / std::pow(10.0, snrDb / 10.0)));
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0, deviation);
    for (float& sample : song.mono) sample += noise(random);
}

void DriftTempo(KnownSong& song, float startRate, float endRate) {
    // Output time u reads the input at t(u) = a u + b u^2 with rate a at the start and a + 2 b U
    // at the end U; U is chosen so that t(U) is the input's length.
    const double length = static_cast<double>(song.mono.size()) / song.frequency;
    const double a = startRate;
    // The rate changes linearly, so its mean is half the sum: 60 s going from rate 1 to 1.5 lasts
    // 60 / 1.25 = 48 s. Both rates must be positive.
    const double outputLength = 2 * length / (startRate + endRate);
    const double b = (endRate - startRate) / (2 * outputLength);
    std::vector<float> out(static_cast<std::size_t>(outputLength * song.frequency));
    for (std::size_t j = 0; j < out.size(); ++j) {
        const double u = static_cast<double>(j) / song.frequency;
        const double position = (a * u + b * u * u) * song.frequency;
        const auto i = static_cast<std::size_t>(position);
        // Interpolation needs a right neighbour; once there is none, the rest of the output stays
        // zero.
        if (i + 1 >= song.mono.size()) break;
        const auto fraction = static_cast<float>(position - static_cast<double>(i));
        out[j] = song.mono[i] * (1 - fraction) + song.mono[i + 1] * fraction;
    }
    for (float& note : song.notes) {
        const double t = note;
        // Inverts t(u), taking the root that is 0 at t = 0. Equal rates make b zero and the
        // formula 0 / 0, hence the plain division. In the 48 s example a note at 30 s moves to
        // about 26.4 s.
        const double u = b == 0 ? t / a : (-a + std::sqrt(a * a + 4 * b * t)) / (2 * b);
        note = static_cast<float>(u);
    }
    song.bpm *= static_cast<float>(length / outputLength);
    song.mono = std::move(out);
}

void AddSilentIntro(KnownSong& song, float seconds) {
    const auto frames = static_cast<std::size_t>(seconds * static_cast<float>(song.frequency));
    song.mono.insert(song.mono.begin(), frames, 0.0F);
    // Shifts by the whole frames inserted, not by `seconds`, so notes stay aligned with the audio
    // after truncation.
    for (float& note : song.notes) note += static_cast<float>(frames) / static_cast<float>(song.frequency);
}

}  // namespace starhop
