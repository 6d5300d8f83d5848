// starhop-server: the score server. See the text of --help below.
#include <httplib.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <thread>

#include "engine/application.h"
#include "engine/log.h"
#include "game/game_content.h"
#include "leaderboard/build_id.h"
#include "server/http_api.h"
#include "server/json_log.h"
#include "server/score_server.h"
#include "server/verifier_pool.h"

namespace {

// Printed word for word by --help, so a changed default or range in main() has to be changed here
// too.
constexpr const char* kManual = R"(NAME
       starhop-server - the score server that re-plays every run before it ranks it

SYNOPSIS
       starhop-server --db FILE|postgresql://... [--port P] [--host ADDRESS] [OPTIONS]

DESCRIPTION
       Takes finished runs from the game, plays each again with the level code of this build
       (headless, on the fixed clock, from the run's seed and input), and ranks it only when the
       result it gets is the result the game claimed. Players are anonymous device keys
       (Ed25519); every submission is signed by its player's key.

       With a file name, --db keeps everything in one SQLite file (write-ahead log, one writer).
       With a postgresql:// address it keeps it in PostgreSQL, which several server processes can
       share; runs left unverified by a process that died are taken up by the others
       (SELECT ... FOR UPDATE SKIP LOCKED). The schema is created or brought up to date on start.

       /healthz answers 200 once the server takes runs.

OPTIONS
       --db FILE|URL
              Where runs are kept (required).
       --port P
              TCP port to listen on (default 8380).
       --host ADDRESS
              Address to listen on (default 127.0.0.1; 0.0.0.0 for every interface).
       --workers N
              Verifier processes: runs verified at once (default: the number of cores).
       --threads N
              Connections served at once (default: 4 per verifier, at least 8).
       --max-body BYTES
              Largest submission taken (default 1048576).
       --runs-per-minute N
              Runs one player may submit per minute (default 30; 0: no limit).
       --songs-per-player N
              Imported songs one player may register (default 50).
       --assets DIR
              The game's assets folder (default: the one installed beside the program).
       --log FILE
              Append the JSON-line log to FILE instead of standard error.
       --help
              Show this text.
       --version
              Show the version and the build id of the runs it verifies.

ENDPOINTS
       POST /v1/runs                                   a run -> {accepted, score, rank, reason}
       GET  /v1/songs                                  the songs it takes runs for
       POST /v1/songs                                  register an imported song (signed)
       GET  /v1/songs/ID/leaderboard?limit=N           the top N (1..100, default 10)
       GET  /v1/songs/ID/leaderboard/around/PLAYER?span=N
       GET  /v1/players/PLAYER                         name, runs, best scores and places
       POST /v1/players/PLAYER/name                    change the display name (signed)
       GET  /healthz

SIGNALS
       SIGTERM, SIGINT
              Stop taking runs, let the runs being verified finish, hand back any job not
              finished, and exit 0.

EXIT STATUS
       0 after a clean stop, 1 when the store, the assets or the port cannot be used, 2 for a
       bad command line.

EXAMPLES
       starhop-server --port 8380 --db scores.db
       starhop-server --port 8380 --db postgresql://scores@db.internal/starhop --host 0.0.0.0
       starhop --server http://127.0.0.1:8380      (the game, pointed at it)
)";

// Finds the program file that main() starts again as verifier workers. The /proc link names the
// running binary however it was called; when it cannot be read, argv[0] is made absolute against
// the current folder.
std::filesystem::path OwnExecutable(const char* argv0) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::absolute(argv0) : self;
}

// The worker: a private, empty data folder (no player's imported songs, no settings), the
// game's content, then jobs until the server closes the pipe.
int RunWorker(const std::string& assets) {
    // The level's own log lines (analytics events) are not for the server's log.
    engine::SetLogToStderr(false);
    // Both overrides, this one and the data folder below, are set before LoadGameContent, so that
    // loading already goes by them.
    if (!assets.empty()) engine::Application::SetAssetsRootOverride(assets);
    // In memory where the system has a memory file system: the level writes its settings through
    // to disk after each change, and a verifier waiting on the disk verifies nothing.
    char inMemory[] = "/dev/shm/starhop-verifier-XXXXXX";
    char onDisk[] = "/tmp/starhop-verifier-XXXXXX";
    // mkdtemp writes the final name over the X's in the array and returns a pointer into it, so
    // the arrays must be writable and outlive `folder`. Null means that the folder could not be
    // made, as on a system without /dev/shm; then /tmp is tried.
    const char* folder = mkdtemp(inMemory);
    if (folder == nullptr) folder = mkdtemp(onDisk);
    if (folder == nullptr) {
        std::cerr << "starhop-server worker: no temporary folder\n";
        return 1;
    }
    engine::Application::SetDataDirOverride(folder);
    std::string error;
    std::optional<starhop::GameContent> loaded = starhop::LoadGameContent(&error);
    // Stays 1 unless the content loads and the worker's own result replaces it. Neither branch
    // returns early, so the folder is removed after a failed load as well.
    int code = 1;
    if (loaded) {
        code = starhop::RunVerifierWorker(std::make_shared<const starhop::GameContent>(std::move(*loaded)), 3, 4);
    } else {
        std::cerr << "starhop-server worker: " << error << '\n';
    }
    // With an error code, remove_all reports a failure here instead of throwing, and the worker's
    // exit status stays what it was.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return code;
}

}  // namespace

// Runs in one of two roles. With --verifier-worker it becomes a worker and returns from RunWorker;
// otherwise it builds the store, the content, the song book, the pool and the server, in that
// order since each later one uses earlier ones, then binds the port, starts two helper threads and
// listens until a signal. The early returns for failures all come before the first of those
// threads, since destroying a std::thread that was not joined ends the process.
int main(int argc, char** argv) {
    CLI::App app{"starhop-server"};
    // Without arguments this takes away CLI11's own help flag, so that --help can be a plain flag
    // that prints kManual.
    app.set_help_flag();
    bool help = false;
    bool version = false;
    bool worker = false;
    std::string db;
    std::string host = "127.0.0.1";
    int port = 8380;
    // hardware_concurrency may return 0 when the count is unknown; the max turns that into one
    // worker.
    int workers = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    // 0 stands for "not given". The range check below refuses a 0 from the command line, so the
    // two cannot be confused.
    int threads = 0;
    std::string assets;
    std::string logFile;
    starhop::ServerLimits limits;
    app.add_flag("--help,-h", help);
    app.add_flag("--version", version);
    // The empty group hides the flag from CLI11's generated help. It is meant for the pool, which
    // passes it to the processes it starts.
    app.add_flag("--verifier-worker", worker)->group("");
    app.add_option("--db", db);
    app.add_option("--port", port)->check(CLI::Range(1, 65535));
    app.add_option("--host", host);
    app.add_option("--workers", workers)->check(CLI::Range(1, 256));
    app.add_option("--threads", threads)->check(CLI::Range(1, 4096));
    app.add_option("--max-body", limits.maxBodyBytes)->check(CLI::Range(1024, 64 << 20));
    app.add_option("--runs-per-minute", limits.runsPerPlayerPerMinute)->check(CLI::Range(0.0, 1e6));
    app.add_option("--songs-per-player", limits.songsPerPlayer)->check(CLI::Range(0, 100000));
    app.add_option("--assets", assets)->check(CLI::ExistingDirectory);
    app.add_option("--log", logFile);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        std::cerr << "starhop-server: " << e.what() << "\n(starhop-server --help shows every option)\n";
        return 2;
    }
    // Help, version and the worker role are settled before --db is asked for, so none of them
    // needs a store.
    if (help) {
        std::cout << kManual;
        return 0;
    }
    if (version) {
        std::cout << "starhop-server " << engine::Application::version() << " (verifies runs of build "
                  << starhop::SimulationBuildId() << ")\n";
        return 0;
    }
    if (worker) return RunWorker(assets);
    if (db.empty()) {
        std::cerr << "starhop-server: --db FILE or --db postgresql://... is required (starhop-server --help)\n";
        return 2;
    }

    std::FILE* logOut = stderr;
    if (!logFile.empty()) {
        logOut = std::fopen(logFile.c_str(), "a");
        if (logOut == nullptr) {
            std::cerr << "starhop-server: " << logFile << ": cannot be opened for the log\n";
            return 1;
        }
    }
    starhop::JsonLog log(logOut);
    // SIGTERM and SIGINT wait for the signal thread below; every thread started from here on
    // inherits the mask. Writes to a closed connection or a dead worker fail instead of killing us.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // sigwait needs the signals blocked in every thread. One that left SIGTERM open could be
    // handed it, and the default action would end the process with runs half verified. So this has
    // to come before the pool and the HTTP threads exist.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    if (!assets.empty()) engine::Application::SetAssetsRootOverride(assets);
    std::unique_ptr<starhop::RunStore> store;
    try {
        store = starhop::OpenRunStore(db);
    } catch (const std::exception& e) {
        log.Error("start_failed", {{"error", e.what()}});
        return 1;
    }
    std::string error;
    std::optional<starhop::GameContent> content = starhop::LoadGameContent(&error);
    if (!content) {
        log.Error("start_failed", {{"error", error}});
        return 1;
    }
    std::string problems;
    const starhop::SongBook songs(*content, &problems);
    // Songs left out are no reason to stop: the server starts with the rest and logs which are
    // missing.
    if (!problems.empty()) log.Warn("songs_left_out", {{"problems", problems}});

    std::unique_ptr<starhop::VerifierPool> pool;
    try {
        // The workers are this same executable, so they replay runs with the same level code as
        // the server's build id. --assets is handed on so that they load the same content as the
        // server.
        starhop::VerifierPool::Options options;
        options.program = OwnExecutable(argv[0]);
        options.arguments = {"--verifier-worker"};
        if (!assets.empty()) options.arguments.insert(options.arguments.end(), {"--assets", assets});
        options.workers = workers;
        pool = std::make_unique<starhop::VerifierPool>(std::move(options));
    } catch (const std::exception& e) {
        log.Error("start_failed", {{"error", e.what()}});
        return 1;
    }
    // The lambda holds `pool` by reference, so the pool must stay alive until the last
    // verification through the server is over; see the order of the joins below.
    starhop::ScoreServer server(
        *store, songs, [&](const starhop::VerifyJob& job) { return pool->Verify(job); }, limits, log,
        std::string(starhop::SimulationBuildId()));

    httplib::Server http;
    // Connections mostly wait for a verifier, so there are more of them than workers: 8 workers
    // give 32 threads, while 1 worker gives max(8, 4) = 8.
    const int connectionThreads = threads > 0 ? threads : std::max(8, 4 * workers);
    // httplib calls this when it starts to listen and takes ownership of the queue it gets, hence
    // the bare new.
    http.new_task_queue = [connectionThreads] {
        return new httplib::ThreadPool(static_cast<std::size_t>(connectionThreads));
    };
    starhop::BindRoutes(http, server, log, limits.maxBodyBytes);
    // Binding apart from listening lets a port that is taken end the start with status 1 while
    // there are no threads to join yet.
    if (!http.bind_to_port(host, port)) {
        log.Error("start_failed", {{"error", "cannot listen on " + host + ":" + std::to_string(port)}});
        return 1;
    }

    std::atomic<bool> stopping = false;
    // Waits for one stop signal, then shuts down in a fixed order. `stopping` is set before
    // http.stop(), because main() reads it once the listener returns to tell a wanted stop from a
    // failure. BeginShutdown also comes first, so a run that still arrives on an open connection
    // is refused.
    std::thread signals([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        log.Info("stopping", {{"signal", received == SIGTERM ? "SIGTERM" : "SIGINT"}});
        stopping = true;
        server.BeginShutdown();
        http.stop();
    });
    // Runs left behind by a server that died (or this one, last time) are verified in the
    // background, so their players' retries find a verdict.
    std::thread orphans([&] {
        // Takes orphans one after the other while there are any. An exception leaves `found`
        // false, so a store that keeps failing is tried about once a second and not in a tight
        // loop.
        while (!stopping) {
            bool found = false;
            try {
                found = server.VerifyOneOrphan();
            } catch (const std::exception& e) {
                log.Error("orphan_sweep_failed", {{"error", e.what()}});
            }
            if (!found) {
                // Ten naps of 100 ms make the one-second pause; testing `stopping` between them
                // keeps the join at shutdown from waiting the whole second.
                for (int i = 0; i < 10 && !stopping; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    });
    // For PostgreSQL the log gets the word "postgresql" in place of the address, which can carry a
    // password.
    log.Info("listening", {{"host", host},
                           {"port", port},
                           {"db", db.starts_with("postgres") ? std::string("postgresql") : db},
                           {"build", starhop::SimulationBuildId()},
                           {"songs", songs.catalogue().size()},
                           {"workers", pool->workers()}});
    // Blocks the main thread for the life of the server.
    http.listen_after_bind();
    // listen_after_bind returns once stop() was called and the connection threads are done:
    // every run being verified has its verdict stored.
    if (!stopping) {
        // The listener failed on its own; make the signal thread end.
        pthread_kill(signals.native_handle(), SIGTERM);
    }
    // Both threads use the server, and the orphan thread verifies through the pool, so they are
    // joined before the pool goes. An orphan being verified at the stop is finished first, since
    // the loop tests `stopping` between jobs.
    signals.join();
    orphans.join();
    pool.reset();
    log.Info("stopped", {{"inFlight", server.inFlight()}});
    return 0;
}
