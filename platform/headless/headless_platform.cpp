/*
 * Sets the engine up to run without a window and hands back a Session that holds what the run
 * needs. Input flows from the replay or the caller's source, through the recorder if there is one,
 * to the engine. Both steps that can make Install return nullptr come before the first engine
 * setting is changed.
 */
#include "platform/headless/headless_platform.h"

#include <atomic>
#include <csignal>

#include "engine/application.h"
#include "engine/audio_backend.h"
#include "engine/frame_loop.h"
#include "engine/random.h"
#include "engine/time.h"
#include "platform/headless/input_script.h"

namespace platform::headless {
namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "a quit request must be safe to make from a signal handler");

// Ctrl-C or a kill: the run stops after its frame and ends as a quit does, writing out what the
// services hold, instead of dying with it.
void RequestQuit(int /*signal*/) { engine::Application::Quit(); }

}  // namespace

Session::~Session() {
    if (signalsInstalled_) {
        sigaction(SIGINT, &previousInt_, nullptr);
        sigaction(SIGTERM, &previousTerm_, nullptr);
    }
    // A source set by someone else since then is left in place. Ours is taken out here, before the
    // members that own it are destroyed, because the engine was given a plain pointer.
    if (engine::Input::Source() == installed_) engine::Input::SetSource(nullptr);
    if (recorder_) recorder_->Close();
}

void Session::FlushRecording() {
    if (recorder_) recorder_->Flush();
}

std::unique_ptr<Session> Install(Options options, std::string* error) {
    auto session = std::unique_ptr<Session>(new Session());
    engine::InputSource* input = options.input;
    if (!options.replayFile.empty()) {
        session->replay_ = LoadInputScript(options.replayFile, error);
        // The destructor runs on this early return too, but signalsInstalled_ is still false, so
        // no signal handler is touched.
        if (!session->replay_) return nullptr;
        input = session->replay_.get();
    }
    if (!options.recordFile.empty()) {
        // Wraps whichever source was chosen above, so a replay can itself be recorded.
        session->recorder_ = std::make_unique<InputRecorder>(input);
        if (!session->recorder_->Open(options.recordFile, error)) return nullptr;
        input = session->recorder_.get();
    }
    // Written as a negation so that NaN falls back to 1/60 as well as zero and negative values.
    if (!(options.frameSeconds > 0)) options.frameSeconds = 1.0 / 60.0;
    engine::FrameLoop::SetClock(std::make_unique<engine::FixedStepClock>(options.frameSeconds));
    engine::Screen::SetSize(options.screenWidth, options.screenHeight);
    engine::SetAudioBackend(std::make_unique<engine::HeadlessAudioBackend>());
    if (options.seed) engine::Random::InitState(*options.seed);
    engine::Input::SetSource(input);
    session->installed_ = input;
    struct sigaction quit {};
    quit.sa_handler = &RequestQuit;
    sigemptyset(&quit.sa_mask);
    session->signalsInstalled_ = sigaction(SIGINT, &quit, &session->previousInt_) == 0 &&
                                 sigaction(SIGTERM, &quit, &session->previousTerm_) == 0;
    return session;
}

}  // namespace platform::headless
