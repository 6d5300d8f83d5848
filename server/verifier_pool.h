#pragma once
// Verifier worker processes: each is this program started again as a worker, holding the game's
// content and re-playing one run at a time (the engine's state is per process). Any thread may
// ask for a verification; it waits for a free worker. A worker that dies is replaced, and its run
// is tried once more on the fresh worker before it counts as unplayable.
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/run_verifier.h"

namespace starhop {

class VerifierPool {
public:
    struct Options {
        std::filesystem::path program;       // the executable to start as a worker
        std::vector<std::string> arguments;  // after the program name
        int workers = 1;
    };
    // Starts the workers; throws std::runtime_error when none can be started.
    explicit VerifierPool(Options options);
    ~VerifierPool();
    VerifierPool(const VerifierPool&) = delete;
    VerifierPool& operator=(const VerifierPool&) = delete;

    [[nodiscard]] VerifyOutcome Verify(const VerifyJob& job);
    [[nodiscard]] int workers() const { return options_.workers; }

private:
    struct Worker;
    [[nodiscard]] std::unique_ptr<Worker> Spawn(std::string* error) const;
    static void Stop(Worker& worker);
    // Sends one job and reads its answer; false when the worker died on the way.
    static bool Exchange(Worker& worker, const std::string& request, std::string& answer);

    Options options_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Worker>> idle_;
};

// The worker's side: reads jobs from `jobsFd` and writes outcomes to `outcomesFd` until the
// pool closes the pipe. Returns the process exit code.
int RunVerifierWorker(const std::shared_ptr<const GameContent>& content, int jobsFd, int outcomesFd);

}  // namespace starhop
