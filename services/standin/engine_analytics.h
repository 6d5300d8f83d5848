#pragma once
// Stand-in for the engine's own analytics service: custom events with a parameter map, recorded
// as JSON lines ({"call":"custom_event","name":...,"params":{...} or null}) in the data folder.
#include <memory>
#include <mutex>
#include <string_view>

#include "services/analytic_params.h"
#include "services/standin/json_line.h"
#include "services/standin/record_file.h"
#include "services/standin/standin_config.h"

namespace starhop::standin {

class EngineAnalytics {
public:
    // Configured from assets/services/engine_analytics.json on first use.
    static EngineAnalytics& Instance();

    // Closes the record so far and starts over with `config`.
    void Configure(const EngineAnalyticsConfig& config);
    void SendCustomEvent(std::string_view name, const AnalyticParams* params);

    [[nodiscard]] RecordFile& record() { return *record_; }

private:
    EngineAnalytics();

    std::mutex mutex_;
    std::unique_ptr<RecordFile> record_;
    JsonLine line_;
};

// Writes `params` as a JSON object value, each value with its own JSON kind (an enumeration by
// its name, a parameter without a value as null).
void WriteParams(JsonLine& line, const AnalyticParams& params);

}  // namespace starhop::standin
