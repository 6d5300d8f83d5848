#pragma once
// A loopback picture server and a frame driver for the download tests.
//   /pic/<w>x<h>/<name>  a PNG of w x h pixels
//   /missing             404
//   /silent/<name>       accepts, then sends nothing until the test ends
//   /stall-once/<name>   sends nothing for the first request of a name, a 4 x 4 PNG afterwards
//   /chunked/<name>      a 16 x 16 PNG without an announced size, in 60 pieces 25 ms apart
//   /text/<name>         200 with a body that is no picture
//   /slow-start/<ms>/<n> an 8 x 8 PNG after ms milliseconds of silence
//   /trickle/<name>      one byte every 0.3 s without an announced size, never ending
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/frame_loop.h"
#include "engine/texture2d.h"
#include "engine/web_request.h"
#include "resources/download_file_util.h"
#include "resources/global_data.h"
#include "resources/resource_loader_manager.h"
#include "tests/resources/data_folder_fixture.h"

namespace starhop::testing {

inline std::string PngOf(int width, int height) {
    engine::Texture2D texture;
    texture.width = width;
    texture.height = height;
    texture.pixels.resize(static_cast<std::size_t>(width * height * 4));
    for (std::size_t i = 0; i < texture.pixels.size(); ++i) texture.pixels[i] = static_cast<std::uint8_t>(i * 7);
    const auto png = texture.EncodeToPNG();
    return {png.begin(), png.end()};
}

class PictureServerTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ResetLoader();
        GlobalData::kept.clear();
        DownloadFileUtil::Instance().overallTimeout = 60.0F;
        server.Get(R"(/pic/(\d+)x(\d+)/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            Count(req.path);
            res.set_content(PngOf(std::stoi(req.matches[1]), std::stoi(req.matches[2])), "image/png");
        });
        server.Get("/missing", [this](const httplib::Request& req, httplib::Response& res) {
            Count(req.path);
            res.status = 404;
        });
        server.Get(R"(/silent/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            Count(req.path);
            WaitForEnd();
            res.status = 500;
        });
        server.Get(R"(/stall-once/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            if (Count(req.path) == 1) WaitForEnd();
            res.set_content(PngOf(4, 4), "image/png");
        });
        server.Get(R"(/chunked/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            Count(req.path);
            auto png = std::make_shared<std::string>(PngOf(16, 16));
            res.set_chunked_content_provider("image/png", [this, png](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= png->size()) {
                    sink.done();
                    return true;
                }
                {
                    std::unique_lock lock(mutex);
                    if (ended.wait_for(lock, std::chrono::milliseconds(25), [this] { return ending; })) return false;
                }
                const std::size_t piece = png->size() / 60 + 1;
                return sink.write(png->data() + offset, std::min(piece, png->size() - offset));
            });
        });
        server.Get(R"(/slow-start/(\d+)/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            Count(req.path);
            std::unique_lock lock(mutex);
            if (ended.wait_for(lock, std::chrono::milliseconds(std::stoi(req.matches[1])), [this] { return ending; })) {
                return;
            }
            res.set_content(PngOf(8, 8), "image/png");
        });
        server.Get(R"(/trickle/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            Count(req.path);
            res.set_chunked_content_provider("image/png", [this](std::size_t, httplib::DataSink& sink) {
                {
                    std::unique_lock lock(mutex);
                    if (ended.wait_for(lock, std::chrono::milliseconds(300), [this] { return ending; })) return false;
                }
                return sink.write("x", 1);
            });
        });
        server.Get(R"(/text/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            Count(req.path);
            res.set_content("this is no picture", "text/plain");
        });
        server.set_keep_alive_max_count(1);
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        // stop() is lost on a server that is not listening yet.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!server.is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(server.is_running());
    }
    void TearDown() override {
        engine::WebRequestSystem::AbortAll();
        {
            std::lock_guard lock(mutex);
            ending = true;
        }
        ended.notify_all();
        server.stop();
        thread.join();
        ResetLoader();
        GlobalData::kept.clear();
        DataFolderTest::TearDown();
    }

    static void ResetLoader() {
        auto& loader = ResourceLoaderManager::Instance();
        loader.FreeMemory();
        loader.dicWait.clear();
        loader.secondTimeout = 20.0F;  // seconds: room for a loopback answer however busy the machine
        loader.transferRetries = 3;
    }

    [[nodiscard]] std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    [[nodiscard]] int Hits(const std::string& path) {
        std::lock_guard lock(mutex);
        return hits[path];
    }

    // Runs frames (about a millisecond apart) until `done` holds; false after five seconds of
    // frames (time spent waiting for transfers not counted), or when a transfer never ends while
    // a frame waits for it.
    bool RunUntil(const std::function<bool()>& done) const {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            const auto waited = AwaitTransfers();
            if (!waited) return false;
            deadline += *waited;
            Tick();
        }
        return true;
    }
    void RunFrames(int frames) const {
        for (int i = 0; i < frames; ++i) {
            EXPECT_TRUE(AwaitTransfers()) << "a transfer never ended";
            Tick();
        }
    }
    // Runs frames until the server has seen `count` requests of `path`.
    bool WaitForHits(const std::string& path, int count) {
        return RunUntil([&] { return Hits(path) >= count; });
    }

    // Unless frames are live, a frame first waits for every transfer in flight to end on the
    // transfer thread: a loopback answer then meets the download routine at the first pass after
    // it, never after the routine's stall pauses, however slowly a busy machine delivers it. Tests
    // of stalls, trickles and delays make frames live: a millisecond apart, whatever the transfers do.
    bool liveFrames = false;

    httplib::Server server;
    std::thread thread;
    int port = 0;

private:
    // How long the frame waited for transfers (nothing with live frames); none after a minute.
    [[nodiscard]] std::optional<std::chrono::steady_clock::duration> AwaitTransfers() const {
        const auto start = std::chrono::steady_clock::now();
        if (liveFrames) return std::chrono::steady_clock::duration::zero();
        while (engine::WebRequestSystem::EndedCount() < engine::WebRequestSystem::ActiveCount()) {
            if (std::chrono::steady_clock::now() - start > std::chrono::minutes(1)) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return std::chrono::steady_clock::now() - start;
    }
    static void Tick() {
        engine::FrameLoop::Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int Count(const std::string& path) {
        std::lock_guard lock(mutex);
        return ++hits[path];
    }
    void WaitForEnd() {
        std::unique_lock lock(mutex);
        ended.wait_for(lock, std::chrono::seconds(10), [this] { return ending; });
    }

    std::mutex mutex;
    std::condition_variable ended;
    bool ending = false;
    std::map<std::string, int> hits;
};

}  // namespace starhop::testing
