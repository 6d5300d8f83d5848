/*
 * Builds each log line in full before taking the mutex, then writes and flushes it while holding
 * it, so lines from different threads do not mix and the lock is not held while JSON is formatted.
 */
#include "server/json_log.h"

#include <chrono>
#include <ctime>

namespace starhop {

namespace {

// "2026-01-02T13:04:05.123Z"
std::string UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder keeps just the part below a second, which strftime cannot print.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis));
    return text;
}

}  // namespace

void JsonLog::Write(std::string_view level, std::string_view event, nlohmann::ordered_json fields) {
    nlohmann::ordered_json line;
    line["time"] = UtcNow();
    line["level"] = level;
    line["event"] = event;
    // Without fields the argument is a JSON null, not an object, and the line ends after the
    // event.
    if (fields.is_object()) {
        for (auto& [key, value] : fields.items()) line[key] = value;
    }
    const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    std::lock_guard lock(mutex_);
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
}

}  // namespace starhop
