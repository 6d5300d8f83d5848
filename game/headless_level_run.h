#pragma once
// A level played without a window: from the first tap to the result panel request, on the fixed
// 1/60 s clock, driven by the autoplay bot or a recorded input. The same seed and the same input
// give the same run, frame for frame.
#include <cstdint>
#include <string>

#include "game/level_scene.h"

namespace starhop {

struct HeadlessRunOptions {
    int song = 0;
    bool autoplay = false;
    std::uint64_t seed = 1;
    std::string replayFile;  // input recording to play back (its song and seed win)
    std::string recordFile;  // where to write the input of this run
    // The continue's rewarded video counts as watched (there is no ad network headless).
    bool grantContinue = false;
    // Frames to give up after; 0: the song's length plus a minute.
    std::int64_t maxFrames = 0;
};

struct HeadlessRunResult {
    std::string song;
    int score = 0;
    int perfect = 0;
    int good = 0;
    int diamonds = 0;
    int deaths = 0;
    int percent = 0;
    std::int64_t frames = 0;
    // "complete", "dead", "timeout" or "error".
    std::string outcome;
    std::string error;
};

// Plays one run in a blank engine (it resets the frame loop first and at the end).
[[nodiscard]] HeadlessRunResult RunHeadlessLevel(const std::shared_ptr<const GameContent>& content,
                                                 const HeadlessRunOptions& options);

// {"song":..,"score":..,"Perfect":..,"Good":..,"diamonds":..,"deaths":..,"percent":..,"frames":..,"outcome":..}
[[nodiscard]] std::string ToJsonLine(const HeadlessRunResult& result);

}  // namespace starhop
