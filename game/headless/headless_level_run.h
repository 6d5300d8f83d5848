#pragma once
// A level played without a window: from the first tap to the result panel request, on the fixed
// 1/60 s clock, driven by the autoplay bot or a replayed input. The same seed and the same input
// give the same run, frame for frame.
#include <cstdint>
#include <string>

#include "engine/input.h"
#include "engine/run_tape.h"
#include "game/game_content.h"

namespace starhop {

struct HeadlessRunOptions {
    int song = 0;
    std::uint64_t seed = 1;
    // The continue's rewarded video counts as watched (there is no ad network headless).
    bool grantContinue = false;
    // The chart to play ("Easy", ...); empty: the one the player last chose, else the song's own.
    std::string difficulty;
    // Frames to give up after; 0: the song's length plus a minute.
    std::int64_t maxFrames = 0;
    // A run played in the window: its frames' steps, the song's state and the ad's suspensions
    // and answers come from here, with the screen, clocks and catalogue size it had. The
    // continue is then the one the recording took, when it took it.
    const engine::RunTape* tape = nullptr;
};

struct HeadlessRunResult {
    std::string song;
    int score = 0;
    int best = 0;  // this device's best at the difficulty before the run
    bool newBest = false;
    int perfect = 0;
    int good = 0;
    int combo = 0;
    int diamonds = 0;
    int deaths = 0;
    int percent = 0;
    int stars = 0;
    std::string difficulty;
    std::int64_t frames = 0;
    // "complete", "dead", "timeout" or "error".
    std::string outcome;
    std::string error;
};

// Plays one run. The engine must be blank (FrameLoop::Reset, and the headless platform when the
// caller records or replays); `input` plays the level, or when nullptr an autoplay bot of its own.
[[nodiscard]] HeadlessRunResult RunHeadlessLevel(const std::shared_ptr<const GameContent>& content,
                                                 const HeadlessRunOptions& options,
                                                 engine::InputSource* input = nullptr);

// The result of the level in the scene now, `frames` after it was built.
[[nodiscard]] HeadlessRunResult ReadLevelResult(std::int64_t frames);

// {"song":..,"score":..,"best":..,"newBest":..,"Perfect":..,"Good":..,"combo":..,"diamonds":..,"deaths":..,
//  "percent":..,"stars":..,"difficulty":..,"frames":..,"outcome":..}
[[nodiscard]] std::string ToJsonLine(const HeadlessRunResult& result);

}  // namespace starhop
