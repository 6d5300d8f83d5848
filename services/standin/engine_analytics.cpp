/*
 * Each event becomes one JSON line, built in a member buffer and handed to a record file.
 * SendCustomEvent holds the mutex from Begin() to Write(), because line_ is shared by all callers
 * and text() only views its buffer. Configure takes the same mutex, so an event goes wholly to the
 * old record or wholly to the new one.
 */
#include "services/standin/engine_analytics.h"

#include <memory>

namespace starhop::standin {

void WriteParams(JsonLine& line, const AnalyticParams& params) {
    line.BeginObject();
    for (const auto& [name, value] : params) {
        line.Key(name);
        std::visit(
            [&line](const auto& held) {
                using Held = std::decay_t<decltype(held)>;
                if constexpr (std::is_same_v<Held, std::string>) {
                    line.String(held);
                } else if constexpr (std::is_same_v<Held, TypeSong>) {
                    line.String(TypeSongName(held));
                } else if constexpr (std::is_same_v<Held, NoValue>) {
                    line.Null();
                } else if constexpr (std::is_same_v<Held, double>) {
                    line.Double(held);
                } else {
                    // The remaining alternatives must convert to a 64-bit integer; an alternative
                    // of another kind needs its own branch above.
                    line.Int(held);
                }
            },
            value);
    }
    line.EndObject();
}

EngineAnalytics& EngineAnalytics::Instance() {
    static EngineAnalytics instance;
    return instance;
}

EngineAnalytics::EngineAnalytics() {
    const auto config = LoadStandinConfig("engine_analytics.json", &ParseEngineAnalyticsConfig);
    record_ = std::make_unique<RecordFile>(config.record_file);
}

void EngineAnalytics::Configure(const EngineAnalyticsConfig& config) {
    std::lock_guard lock(mutex_);
    record_->Close();
    // The new file is not opened until the next event is written.
    record_ = std::make_unique<RecordFile>(config.record_file);
}

void EngineAnalytics::SendCustomEvent(std::string_view name, const AnalyticParams* params) {
    std::lock_guard lock(mutex_);
    line_.Begin().Key("call").String("custom_event").Key("name").String(name).Key("params");
    if (params != nullptr) {
        WriteParams(line_, *params);
    } else {
        line_.Null();
    }
    record_->Write(line_.End().text());
}

}  // namespace starhop::standin
