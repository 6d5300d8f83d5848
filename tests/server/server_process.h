#pragma once
// The real starhop-server as a child process of a test: started on a free loopback port, ready
// once /healthz answers, stopped by a signal of the test's choice.
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/unused_port.h"

extern char** environ;

namespace starhop::testing {

class ServerProcess {
public:
    ServerProcess(const std::string& db, const std::filesystem::path& log, int workers = 2)
        : port_(engine::testing::UnusedLoopbackPort()) {
        const char* assets = std::getenv("STARHOP_ASSETS");
        std::vector<std::string> arguments = {STARHOP_SERVER_PROGRAM,
                                              "--port",
                                              std::to_string(port_),
                                              "--db",
                                              db,
                                              "--workers",
                                              std::to_string(workers),
                                              "--log",
                                              log.string(),
                                              "--runs-per-minute",
                                              "0"};
        if (assets != nullptr) arguments.insert(arguments.end(), {"--assets", assets});
        std::vector<char*> argv;
        for (std::string& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, STARHOP_SERVER_PROGRAM, nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    }
    ~ServerProcess() { Stop(SIGKILL); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Waits (up to 30 s) for /healthz to answer 200.
    [[nodiscard]] bool WaitUntilReady() const {
        httplib::Client client("127.0.0.1", port_);
        client.set_connection_timeout(0, 200000);
        for (int i = 0; i < 300; ++i) {
            if (auto answer = client.Get("/healthz"); answer && answer->status == 200) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // Sends `signal` and returns the exit status (the signal's number + 128 for a kill).
    int Stop(int signal) {
        if (pid_ <= 0) return -1;
        ::kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    [[nodiscard]] int port() const { return port_; }

private:
    int port_;
    pid_t pid_ = -1;
};

}  // namespace starhop::testing
