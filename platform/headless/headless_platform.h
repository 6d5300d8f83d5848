#pragma once
// The headless backend: a fixed clock, the headless audio backend (positions follow game time),
// input from a script, a replayed recording or a caller's source (optionally recorded), and no
// rendering. Install it after FrameLoop::Reset and keep the session alive while frames run.
// While it lives, SIGINT and SIGTERM request a quit (engine::Application::IsQuitRequested()).
//
//   platform::headless::Options options;
//   options.seed = 7;
//   std::string error;
//   auto session = platform::headless::Install(std::move(options), &error);
//   if (!session) { engine::LogError(error); return 1; }
//   engine::FrameLoop::RunFrames(600);
#include <signal.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/input.h"
#include "platform/headless/input_recorder.h"

namespace platform::headless {

struct Options {
    double frameSeconds = 1.0 / 60.0;
    int screenWidth = 1080;
    int screenHeight = 1920;
    std::optional<std::uint64_t> seed;     // seeds the global random generator when set
    engine::InputSource* input = nullptr;  // not owned; used when there is no replay file
    std::filesystem::path replayFile;      // an input script to play back
    std::filesystem::path recordFile;      // where to record the input the game sees
};

class Session {
public:
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The input the engine reads (the recorder when recording), or nullptr.
    [[nodiscard]] engine::InputSource* input() const { return installed_; }
    // Writes out the recording so far.
    void FlushRecording();

private:
    friend std::unique_ptr<Session> Install(Options options, std::string* error);
    Session() = default;

    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
    bool signalsInstalled_ = false;
    std::unique_ptr<engine::ScriptedInput> replay_;
    std::unique_ptr<InputRecorder> recorder_;
    engine::InputSource* installed_ = nullptr;
};

// Nullptr with `error` set when the replay cannot be read or the recording cannot be written;
// the engine is then left as it was.
[[nodiscard]] std::unique_ptr<Session> Install(Options options, std::string* error = nullptr);

}  // namespace platform::headless
