#include "resources/download_file_util.h"

#include <chrono>

#include "engine/game_object.h"
#include "resources/global_data.h"
#include "resources/picture_cache_file.h"
#include "resources/resource_loader_manager.h"

namespace starhop {

// GlobalData keeps the object across scene loads, and destroys it when another live object of the
// same name is already kept.
void DownloadFileUtil::Start() { gameObject().AddComponent<GlobalData>(); }

void DownloadFileUtil::OnDownloadFile(std::string url, DownloadResult resultCallback, DownloadProgress processCallback,
                                      float secondTimeout, bool isCacheRequest, std::int32_t maxRetry, float wait) {
    if (url.empty()) {
        if (resultCallback) resultCallback(nullptr);
        return;
    }
    // Zero is not replaced: it lets the first pass without progress end the attempt.
    if (secondTimeout < 0) secondTimeout = 1.0F;
    StartRoutine(DownloadRoutine(std::move(url), std::move(resultCallback), std::move(processCallback), secondTimeout,
                                 isCacheRequest, maxRetry, 0, wait));
}

void DownloadFileUtil::RetryAttempDownloadFile(std::string url, DownloadResult resultCallback,
                                               DownloadProgress processCallback, float secondTimeout,
                                               bool isCacheRequest, std::int32_t maxRetry, std::int32_t retryCount) {
    // retryCount is the number of the attempt that just stalled, starting at 0. With maxRetry 2,
    // attempts 0, 1 and 2 run, and the stall of attempt 2 reports nullptr. The caller's wait is
    // not repeated; a retry starts with 0.
    if (retryCount < maxRetry) {
        StartRoutine(DownloadRoutine(std::move(url), std::move(resultCallback), std::move(processCallback),
                                     secondTimeout, isCacheRequest, maxRetry, retryCount + 1, 0));
    } else if (resultCallback) {
        resultCallback(nullptr);
    }
}

engine::Routine DownloadFileUtil::DownloadRoutine(std::string url, DownloadResult resultCallback,
                                                  DownloadProgress processCallback, float secondTimeout,
                                                  bool isCacheRequest, std::int32_t maxRetry, std::int32_t retryCount,
                                                  float wait) {
    if (wait > 0) co_await engine::WaitForSeconds{wait};

    if (auto kept = ResourceLoaderManager::Instance().GetLoadedRequest(url)) {
        if (resultCallback) resultCallback(kept);
        if (processCallback) processCallback(1.0F);
        co_return;
    }

    auto request = engine::WebRequest::Get(url);
    // Local files only as the picture cache's own addresses, never one that came from outside.
    request->SetAllowLocalFile(picture_cache::IsCacheAddress(url));
    // The transfer thread lets go of the connection too, a moment after this routine gave up, so
    // that the attempt fails here (and is retried) rather than ending as a request's own error.
    request->SetTimeout(overallTimeout + 1.0);
    request->SendWebRequest();
    // Real time: a server's delay is in seconds, however fast or slow frames come.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    Clock::time_point lastProgress = started;
    const auto stallLimit = std::chrono::duration<double>(secondTimeout);
    const auto overallLimit = std::chrono::duration<double>(overallTimeout);
    float cachePercent = 0;
    // Without an announced size the fraction stays 0: bytes arriving are the progress then.
    std::uint64_t cacheBytes = 0;
    bool isFailDownload = false;
    int freezeTime = 0;

    while (true) {
        if (request->isDone()) {
            if (isFailDownload) break;
            if (isCacheRequest) ResourceLoaderManager::Instance().AddLoadedRequest(url, request);
            if (resultCallback) resultCallback(request);
            co_return;
        }
        const float progress = request->downloadProgress();
        const std::uint64_t bytes = request->downloadedBytes();
        bool paused = false;
        const Clock::time_point now = Clock::now();
        if (now - started > overallLimit) {
            isFailDownload = true;
            break;
        }
        if (progress == cachePercent && bytes == cacheBytes) {
            if (now - lastProgress > stallLimit) {
                isFailDownload = true;
                break;
            }
            if (processCallback) processCallback(cachePercent);
            if (++freezeTime == kPausePass) {
                freezeTime = 0;
                paused = true;
            }
        } else {
            cachePercent = progress;
            cacheBytes = bytes;
            lastProgress = now;
            if (processCallback) processCallback(cachePercent);
        }
        if (paused) co_await engine::WaitForSeconds{kPauseSeconds};
        if (!request->error().empty()) isFailDownload = true;
        co_await engine::NextFrame{};
    }

    // A stalled transfer would otherwise hold its connection for as long as the server does.
    request->Abort();
    RetryAttempDownloadFile(std::move(url), std::move(resultCallback), std::move(processCallback), secondTimeout,
                            isCacheRequest, maxRetry, retryCount);
}

}  // namespace starhop
