#pragma once
// Fetches one address with a web request: reports progress, treats a transfer without progress
// for too long as stalled, retries a stalled transfer, and hands the finished request to the
// caller. Successful requests may be kept by the resource loader, which then answers later
// downloads of the same address at once. Lives across scene loads.
//
// Time limits are seconds of real time, whatever the frame rate: an attempt fails when neither
// the fraction nor the bytes received moved for more than secondTimeout seconds, or when it has
// run for more than overallTimeout seconds in all (a server trickling a byte now and then).
// While stalled, every 21st pass without progress adds a 0.05 s pause. A request that ends with
// an error (404, refused connection) is handed over as it is, carrying its error text.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/routine.h"
#include "engine/web_request.h"
#include "services/singletons.h"

namespace starhop {

// Receives the finished request, or nullptr when the address is empty or every attempt stalled.
using DownloadResult = std::function<void(std::shared_ptr<engine::WebRequest>)>;
using DownloadProgress = std::function<void(float)>;

class DownloadFileUtil : public ComponentSingleton<DownloadFileUtil> {
public:
    static constexpr int kPausePass = 21;
    static constexpr float kPauseSeconds = 0.05F;

    // Seconds one attempt may take from its start to its last byte.
    float overallTimeout = 60.0F;

    void Start() override;

    // A negative secondTimeout counts as 1. Up to maxRetry further attempts follow a stall.
    void OnDownloadFile(std::string url, DownloadResult resultCallback, DownloadProgress processCallback,
                        float secondTimeout, bool isCacheRequest, std::int32_t maxRetry, float wait);
    void RetryAttempDownloadFile(std::string url, DownloadResult resultCallback, DownloadProgress processCallback,
                                 float secondTimeout, bool isCacheRequest, std::int32_t maxRetry,
                                 std::int32_t retryCount);

private:
    engine::Routine DownloadRoutine(std::string url, DownloadResult resultCallback, DownloadProgress processCallback,
                                    float secondTimeout, bool isCacheRequest, std::int32_t maxRetry,
                                    std::int32_t retryCount, float wait);
};

}  // namespace starhop
