#pragma once
// Turns every level run played in this process into a submission for the score server: as a level
// is built it seeds the random generator afresh and starts recording the input and the run's
// tape; once the run is over (at the end of that frame, as a replay reads it) it makes the
// signed submission and hands it to the leaderboard client. A level left before its run ends is
// dropped.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/handle.h"
#include "engine/run_tape_deck.h"
#include "game/game_content.h"
#include "platform/headless/input_recorder.h"

namespace starhop {

class GameManager;

class LevelRunCapture {
public:
    // Wraps the engine's input source in a recorder and hooks the level's building. Only while a
    // leaderboard client lives (the game is online).
    LevelRunCapture(std::shared_ptr<const GameContent> content);
    ~LevelRunCapture();
    LevelRunCapture(const LevelRunCapture&) = delete;
    LevelRunCapture& operator=(const LevelRunCapture&) = delete;

private:
    void Begin();
    void Finish();
    void Drop();

    std::shared_ptr<const GameContent> content_;
    std::unique_ptr<platform::headless::InputRecorder> recorder_;
    engine::InputSource* wrapped_ = nullptr;
    engine::RunTapeRecorder tape_;
    engine::Handle<GameManager> game_;
    std::uint64_t seed_ = 1;
    int song_ = -1;
    std::int64_t builtAt_ = 0;
    bool ended_ = false;
    bool continueAsked_ = false;
    int endSystem_ = 0;
};

}  // namespace starhop
