#pragma once
// HTTP(S) downloads into memory. Transfers run on a thread of their own, between frames as fast
// as the connection goes; WebRequestSystem::Poll(), once a frame, completes on the main thread
// the requests that finished. Nothing blocks the calling thread but Abort(), which waits a moment
// for the transfer thread to let go of the request.
//
//   auto request = engine::WebRequest::Get("https://example.org/cover.png");
//   request->SendWebRequest();
//   ... every frame: engine::WebRequestSystem::Poll(); if (request->isDone()) ...
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset_bundle.h"
#include "engine/audio_clip.h"
#include "engine/texture2d.h"

using CURL = void;
struct curl_slist;

namespace engine {

enum class WebRequestResult { InProgress, Success, ConnectionError, ProtocolError };

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    [[nodiscard]] static std::shared_ptr<WebRequest> Get(std::string url);
    // Sends `body` with its content type ("application/json"); the answer is read like a download.
    [[nodiscard]] static std::shared_ptr<WebRequest> Post(std::string url, std::string body, std::string contentType);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Seconds for the whole transfer; 0 (the default) waits for ever. Set before sending.
    void SetTimeout(double seconds) { timeoutSeconds_ = seconds; }
    // Responses larger than this fail with a connection error (default 256 MiB).
    void SetMaxBytes(std::uint64_t bytes) { maxBytes_ = bytes; }
    // Lets this request read a file:// address as well (redirects stay http and https only).
    // Only for addresses the program built itself, never for one taken from outside. Set before sending.
    void SetAllowLocalFile(bool allow) { allowLocalFile_ = allow; }
    // Starts the transfer. Only http and https addresses (and redirects to them) are fetched.
    void SendWebRequest();
    // Stops a running transfer: it ends as a connection error "Request aborted".
    void Abort();
    // Aborts if running and frees the body and anything decoded from it.
    void Dispose();

    [[nodiscard]] const std::string& url() const { return url_; }
    [[nodiscard]] bool isDone() const { return result_ != WebRequestResult::InProgress; }
    [[nodiscard]] WebRequestResult result() const { return result_; }
    // Empty on success; the HTTP status line ("HTTP/1.1 404 Not Found") on a protocol error.
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] long responseCode() const { return responseCode_; }
    [[nodiscard]] std::uint64_t downloadedBytes() const { return downloaded_; }
    // The size the server announced, or -1 when it announced none.
    [[nodiscard]] std::int64_t expectedBytes() const { return expected_; }
    // 0 … 1: downloaded / expected while running (0 when the size is unknown), 1 once done.
    [[nodiscard]] float downloadProgress() const;

    [[nodiscard]] std::span<const std::uint8_t> data() const { return body_; }
    // Bytes held for the body so far; grows with the bytes that arrive, not with an announced size.
    [[nodiscard]] std::size_t bodyCapacity() const { return body_.capacity(); }
    [[nodiscard]] std::string_view text() const { return {reinterpret_cast<const char*>(body_.data()), body_.size()}; }
    // The body decoded on first call (on the calling thread) and kept; nullptr with
    // contentError() set when the request failed or the body is not of that kind.
    [[nodiscard]] std::shared_ptr<Texture2D> texture();
    [[nodiscard]] std::shared_ptr<AudioClip> audioClip();
    [[nodiscard]] std::shared_ptr<AssetBundle> assetBundle();
    [[nodiscard]] const std::string& contentError() const { return contentError_; }
    // What those calls decoded so far, without decoding: nullptr when never asked for (or when
    // disposed). Tells a kept request's kind when memory is released.
    [[nodiscard]] const std::shared_ptr<Texture2D>& loadedTexture() const { return texture_; }
    [[nodiscard]] const std::shared_ptr<AudioClip>& loadedAudioClip() const { return audioClip_; }
    [[nodiscard]] const std::shared_ptr<AssetBundle>& loadedAssetBundle() const { return assetBundle_; }

private:
    friend class WebRequestSystem;
    explicit WebRequest(std::string url) : url_(std::move(url)) {}
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    void Finish(int curlCode);
    [[nodiscard]] bool ReadyForContent();

    std::string url_;
    CURL* easy_ = nullptr;
    bool post_ = false;
    std::string postBody_;
    struct curl_slist* postHeaders_ = nullptr;
    double timeoutSeconds_ = 0;
    std::uint64_t maxBytes_ = 256ULL << 20;
    bool sent_ = false;
    bool allowLocalFile_ = false;
    bool tooLarge_ = false;
    WebRequestResult result_ = WebRequestResult::InProgress;
    std::string error_;
    std::string statusLine_;
    long responseCode_ = 0;
    // Written by the transfer thread while running, read by the main thread for progress.
    std::atomic<std::uint64_t> downloaded_ = 0;
    std::atomic<std::int64_t> expected_ = -1;
    std::vector<std::uint8_t> body_;
    std::vector<char> curlError_;
    std::shared_ptr<Texture2D> texture_;
    std::shared_ptr<AudioClip> audioClip_;
    std::shared_ptr<AssetBundle> assetBundle_;
    std::string contentError_;
};

class WebRequestSystem {
public:
    // Completes the requests whose transfers finished; called once a frame by the frame loop.
    static void Poll();
    [[nodiscard]] static int ActiveCount();
    // Transfers that ended on the transfer thread and wait for the next Poll() to complete them.
    // Lets a caller that drives frames itself tell a transfer in flight from one already over.
    [[nodiscard]] static int EndedCount();
    // Aborts every running transfer (application exit, tests).
    static void AbortAll();

private:
    friend class WebRequest;
    static void Start(std::shared_ptr<WebRequest> request);
    static void Remove(WebRequest* request);
};

}  // namespace engine
