/*
 * Gives each key a token bucket that starts full, refills with the time passed and pays one token
 * per allowed call. A limit of zero or less allows everything.
 */
#include "server/rate_limiter.h"

#include <algorithm>

namespace starhop {

bool RateLimiter::Allow(const std::string& key, double nowSeconds, double* retryAfterSeconds) {
    if (perMinute_ <= 0) return true;
    const double perSecond = perMinute_ / 60.0;
    const double capacity = std::max(1.0, perMinute_);
    std::lock_guard lock(mutex_);
    if (buckets_.size() >= maxKeys_ && buckets_.find(key) == buckets_.end()) {
        // Full buckets hold no information: drop them first.
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            // A bucket that would be full by now behaves just like a new one, so dropping it
            // changes no answer.
            if (it->second.tokens + (nowSeconds - it->second.updated) * perSecond >= capacity) {
                it = buckets_.erase(it);
            } else {
                ++it;
            }
        }
    }
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{capacity, nowSeconds});
    Bucket& bucket = it->second;
    if (!fresh) {
        bucket.tokens = std::min(capacity, bucket.tokens + (nowSeconds - bucket.updated) * perSecond);
        bucket.updated = nowSeconds;
    }
    if (bucket.tokens >= 1) {
        bucket.tokens -= 1;
        return true;
    }
    // At 30 per minute, 0.25 tokens wait 0.75 / 0.5 = 1.5 seconds.
    if (retryAfterSeconds != nullptr) *retryAfterSeconds = (1 - bucket.tokens) / perSecond;
    return false;
}

}  // namespace starhop
