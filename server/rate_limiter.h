#pragma once
// Runs per player per minute: a token bucket per key that refills continuously, so a player may
// submit a burst after a pause but never more than the rate over time. Forgets idle keys, so a
// flood of fresh keys cannot grow it without bound.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace starhop {

class RateLimiter {
public:
    // `perMinute` <= 0 lets everything through.
    explicit RateLimiter(double perMinute, std::size_t maxKeys = 100000) : perMinute_(perMinute), maxKeys_(maxKeys) {}
    // True when `key` may go now (and counts it); `retryAfterSeconds` says when it may otherwise.
    [[nodiscard]] bool Allow(const std::string& key, double nowSeconds, double* retryAfterSeconds = nullptr);

private:
    struct Bucket {
        double tokens = 0;
        double updated = 0;
    };
    double perMinute_;
    std::size_t maxKeys_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace starhop
