// Download speed on loopback, side by side with the curl command writing to a RAM disk: one
// in-process server (bound to 127.0.0.1, stopped with the benchmark) serves a 200 MiB body with
// its size announced to both clients.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "engine/web_request.h"

namespace {

// 200 << 20 is 209,715,200 bytes. The server's body, the completeness check and the reported
// throughput all use this value, so they change together.
constexpr std::size_t kBodyBytes = std::size_t{200} << 20U;

// Owns the body, the HTTP server and the thread it listens on. The handlers capture this, so the
// object must stay at one address and copying is deleted.
class LoopbackServer {
public:
    LoopbackServer() : body_(kBodyBytes, 'x') {
        server_.Get("/big", [this](const httplib::Request&, httplib::Response& res) {
            // The provider is called again with the next offset until the announced size is sent.
            // Each call writes at most 1 MiB, so the 200 MiB body takes 200 calls.
            res.set_content_provider(body_.size(), "application/octet-stream",
                                     [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                         return sink.write(body_.data() + offset,
                                                           std::min<std::size_t>(length, 1U << 20U));
                                     });
        });
        // Binding comes before the thread starts, so port_ is already set when Url() reads it. The
        // system picks a free port.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // The constructor returns only once the server reports that it is running, so the first
        // client does not race the listening thread.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        // Stopping first makes listen_after_bind() return; without that the join would wait
        // forever.
        server_.stop();
        thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    [[nodiscard]] std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/big"; }

private:
    std::string body_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// Built on the first call and shared by the benchmarks here, so the body is allocated and filled
// once.
LoopbackServer& Server() {
    static LoopbackServer server;
    return server;
}

// `frameSeconds` between two completions checks: 0 for as often as possible, 1/60 for a game.
void Download(benchmark::State& state, double frameSeconds) {
    // Fetched before the timed loop, so starting the server is not measured.
    const std::string url = Server().Url();
    for (auto _ : state) {
        auto request = engine::WebRequest::Get(url);
        request->SendWebRequest();
        // Completion is noticed only between sleeps, which can add up to one interval per
        // download: about 16.7 ms at 60 fps, 0.2 ms when frameSeconds is 0.
        while (!request->isDone()) {
            engine::WebRequestSystem::Poll();
            std::this_thread::sleep_for(std::chrono::duration<double>(frameSeconds > 0 ? frameSeconds : 0.0002));
        }
        // The size is compared as well, so a short body cannot count as a fast download.
        if (request->result() != engine::WebRequestResult::Success || request->data().size() != kBodyBytes) {
            state.SkipWithError("download failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBodyBytes));
}

void BM_WebRequestLoopback(benchmark::State& state) { Download(state, 0); }
// Wall time is used because the loop sleeps and the server works on another thread, which this
// thread's CPU time would not show.
BENCHMARK(BM_WebRequestLoopback)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_WebRequestLoopbackAt60Fps(benchmark::State& state) { Download(state, 1.0 / 60.0); }
BENCHMARK(BM_WebRequestLoopbackAt60Fps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The yardstick: the curl command from the same server into /dev/shm.
void BM_CurlCommandLoopback(benchmark::State& state) {
    const std::string command = "curl -s -o /dev/shm/starhop_bench_download " + Server().Url();
    // Every iteration overwrites the same file, which is removed after the last one.
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("curl failed");
            return;
        }
    }
    std::remove("/dev/shm/starhop_bench_download");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBodyBytes));
}
BENCHMARK(BM_CurlCommandLoopback)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
