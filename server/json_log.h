#pragma once
// The server's log: one JSON object a line ({"time":…,"level":…,"event":…, fields…}), so a log
// collector can read it without patterns. Safe from any thread.
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string_view>

namespace starhop {

class JsonLog {
public:
    explicit JsonLog(std::FILE* out = stderr) : out_(out) {}
    void Write(std::string_view level, std::string_view event, nlohmann::ordered_json fields = {});
    void Info(std::string_view event, nlohmann::ordered_json fields = {}) { Write("info", event, std::move(fields)); }
    void Warn(std::string_view event, nlohmann::ordered_json fields = {}) { Write("warn", event, std::move(fields)); }
    void Error(std::string_view event, nlohmann::ordered_json fields = {}) { Write("error", event, std::move(fields)); }

private:
    std::mutex mutex_;
    std::FILE* out_;
};

}  // namespace starhop
