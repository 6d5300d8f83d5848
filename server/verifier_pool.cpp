#include "server/verifier_pool.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace starhop {

namespace {

constexpr int kWorkerJobsFd = 3;
constexpr int kWorkerOutcomesFd = 4;

bool WriteAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// One line from `in` without its newline; false at the end of the stream.
bool ReadLine(FILE* in, std::string& line) {
    line.clear();
    for (;;) {
        const int c = std::fgetc(in);
        if (c == EOF) return false;
        if (c == '\n') return true;
        line += static_cast<char>(c);
    }
}

}  // namespace

struct VerifierPool::Worker {
    pid_t pid = -1;
    int jobs = -1;             // our end of the worker's job pipe
    FILE* outcomes = nullptr;  // our end of its outcome pipe
};

VerifierPool::VerifierPool(Options options) : options_(std::move(options)) {
    if (options_.workers < 1) options_.workers = 1;
    for (int i = 0; i < options_.workers; ++i) {
        std::string error;
        std::unique_ptr<Worker> worker = Spawn(&error);
        if (!worker) {
            for (auto& started : idle_) Stop(*started);
            throw std::runtime_error("cannot start a verifier worker: " + error);
        }
        idle_.push_back(std::move(worker));
    }
}

VerifierPool::~VerifierPool() {
    std::unique_lock lock(mutex_);
    // Workers busy with a run are handed back before the pool goes: wait for them.
    freed_.wait(lock, [&] { return static_cast<int>(idle_.size()) >= options_.workers; });
    for (auto& worker : idle_) Stop(*worker);
}

std::unique_ptr<VerifierPool::Worker> VerifierPool::Spawn(std::string* error) const {
    int jobsPipe[2];
    int outcomesPipe[2];
    if (pipe2(jobsPipe, O_CLOEXEC) != 0) {
        *error = std::strerror(errno);
        return nullptr;
    }
    if (pipe2(outcomesPipe, O_CLOEXEC) != 0) {
        *error = std::strerror(errno);
        ::close(jobsPipe[0]);
        ::close(jobsPipe[1]);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, jobsPipe[0], kWorkerJobsFd);
    posix_spawn_file_actions_adddup2(&actions, outcomesPipe[1], kWorkerOutcomesFd);
    // The level prints its analytics lines; they are not for the server's log.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A process group of its own: a Ctrl-C at the terminal stops the server, which then ends
    // the workers by closing their pipes, after their runs are done.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);

    const std::string program = options_.program.string();
    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), options_.arguments.begin(), options_.arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(jobsPipe[0]);
    ::close(outcomesPipe[1]);
    if (spawned != 0) {
        *error = program + ": " + std::strerror(spawned);
        ::close(jobsPipe[1]);
        ::close(outcomesPipe[0]);
        return nullptr;
    }
    auto worker = std::make_unique<Worker>();
    worker->pid = pid;
    worker->jobs = jobsPipe[1];
    worker->outcomes = fdopen(outcomesPipe[0], "r");
    if (worker->outcomes == nullptr) {
        *error = std::strerror(errno);
        ::close(outcomesPipe[0]);
        Stop(*worker);
        return nullptr;
    }
    return worker;
}

void VerifierPool::Stop(Worker& worker) {
    if (worker.jobs >= 0) ::close(worker.jobs);  // the worker ends at the end of its input
    worker.jobs = -1;
    if (worker.outcomes != nullptr) std::fclose(worker.outcomes);
    worker.outcomes = nullptr;
    if (worker.pid > 0) {
        int status = 0;
        while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {}
    }
    worker.pid = -1;
}

bool VerifierPool::Exchange(Worker& worker, const std::string& request, std::string& answer) {
    return WriteAll(worker.jobs, request) && ReadLine(worker.outcomes, answer);
}

VerifyOutcome VerifierPool::Verify(const VerifyJob& job) {
    const std::string request = ToJsonLine(job) + "\n";
    std::string lastError;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::unique_ptr<Worker> worker;
        {
            std::unique_lock lock(mutex_);
            freed_.wait(lock, [&] { return !idle_.empty(); });
            worker = std::move(idle_.back());
            idle_.pop_back();
        }
        std::string answer;
        const bool answered = Exchange(*worker, request, answer);
        if (!answered) {
            Stop(*worker);
            worker = Spawn(&lastError);
            if (lastError.empty()) lastError = "the verifier worker died while playing the run";
        }
        {
            std::lock_guard lock(mutex_);
            // A worker that cannot be replaced leaves the pool one smaller; keep the count true.
            if (worker) {
                idle_.push_back(std::move(worker));
            } else {
                --options_.workers;
            }
        }
        freed_.notify_one();
        if (answered) {
            try {
                return ParseVerifyOutcome(answer);
            } catch (const std::exception& e) {
                lastError = std::string("the verifier worker answered no outcome: ") + e.what();
            }
        }
        if (options_.workers == 0) break;
    }
    VerifyOutcome failed;
    failed.error = lastError;
    return failed;
}

int RunVerifierWorker(const std::shared_ptr<const GameContent>& content, int jobsFd, int outcomesFd) {
    FILE* jobs = fdopen(jobsFd, "r");
    if (jobs == nullptr) return 1;
    // The server stops the workers by closing their input, after their runs; a signal meant for
    // the server's terminal must not cut a run short.
    signal(SIGINT, SIG_IGN);
    std::string line;
    while (ReadLine(jobs, line)) {
        VerifyOutcome outcome;
        try {
            outcome = VerifyRunInProcess(content, ParseVerifyJob(line));
        } catch (const std::exception& e) {
            outcome.error = std::string("bad verification job: ") + e.what();
        }
        if (!WriteAll(outcomesFd, ToJsonLine(outcome) + "\n")) break;
    }
    std::fclose(jobs);
    return 0;
}

}  // namespace starhop
