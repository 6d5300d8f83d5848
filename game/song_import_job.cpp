/*
 * Runs one song import at a time on a worker thread and keeps its outcome until somebody asks for
 * it. Start claims the busy flag and spawns the worker, which calls UserLibrary, turns an
 * exception into an error text, stores the outcome under the lock and lowers the flag last.
 * TakeOutcome hands the outcome over once the flag is down. Every call works on the one State in
 * Job().
 */
#include "game/song_import_job.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "import/import_error.h"

namespace starhop {

namespace {
struct State {
    std::mutex lock;
    std::atomic<bool> busy{false};
    std::atomic<float> progress{0};
    std::filesystem::path file;                // guarded by lock
    std::optional<SongImportOutcome> outcome;  // guarded by lock
    // Last, so that at exit it is stopped and joined before what it writes to is destroyed.
    std::jthread worker;
};

State& Job() {
    static State state;
    return state;
}
}  // namespace

bool SongImportJob::Start(const std::filesystem::path& file, std::filesystem::path libraryFolder) {
    State& job = Job();
    // Testing and claiming in one step lets only one of two simultaneous calls past; the other
    // changes nothing.
    if (job.busy.exchange(true)) return false;
    // The previous worker has lowered busy, but a finished thread stays joinable until it is
    // joined.
    if (job.worker.joinable()) job.worker.join();
    {
        const std::scoped_lock guard(job.lock);
        job.file = file;
        job.outcome.reset();
    }
    job.progress = 0;
    job.worker = std::jthread([file, libraryFolder = std::move(libraryFolder)](const std::stop_token& stop) {
        State& state = Job();
        SongImportOutcome outcome;
        outcome.file = file;
        try {
            UserLibrary library(libraryFolder);
            outcome.result = library.Import(
                {file, "", Difficulty::Normal}, [](float fraction) { Job().progress = fraction; }, stop);
        } catch (const ImportError& error) {
            outcome.error = error.what();
        } catch (const std::exception& error) {  // out of memory and the like: still a clean failure
            outcome.error = file.string() + ": " + error.what();
        }
        {
            const std::scoped_lock guard(state.lock);
            state.outcome = std::move(outcome);
        }
        // Lowered after the outcome is stored, so whoever sees busy false also finds the outcome.
        state.busy = false;
    });
    return true;
}

bool SongImportJob::Busy() { return Job().busy; }
float SongImportJob::Progress() { return Job().progress; }

std::filesystem::path SongImportJob::File() {
    const std::scoped_lock guard(Job().lock);
    return Job().file;
}

std::optional<SongImportOutcome> SongImportJob::TakeOutcome() {
    State& job = Job();
    if (job.busy) return std::nullopt;
    const std::scoped_lock guard(job.lock);
    std::optional<SongImportOutcome> outcome = std::move(job.outcome);
    // A moved-from optional still counts as holding a value; without the reset a second call would
    // return an empty shell instead of nullopt.
    job.outcome.reset();
    return outcome;
}

void SongImportJob::Wait() {
    State& job = Job();
    while (job.busy) std::this_thread::yield();
}

void SongImportJob::Cancel() {
    State& job = Job();
    if (!job.worker.joinable()) return;
    job.worker.request_stop();
    job.worker.join();
}

}  // namespace starhop
