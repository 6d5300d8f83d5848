#pragma once
// Configuration of the outside-service stand-ins, read from JSON files under assets/services/.
// Missing keys keep the defaults below; malformed text or a bad value throws engine::JsonError
// naming the file and the line or key.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace starhop::standin {

// Result of the service's dependency check; 0 is the only state in which the service runs.
enum class DependencyStatus : std::int32_t {
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableInvalid = 2,
    UnavailableMissing = 3,
    UnavailablePermission = 4,
    UnavailableUpdaterequired = 5,
    UnavailableUpdating = 6,
    UnavailableOther = 7,
};
[[nodiscard]] std::string_view DependencyStatusName(DependencyStatus status);

// How one fetch of remote values ends.
enum class FetchOutcome { Success, Failure, Throttled, Pending, Cancelled, Faulted };
[[nodiscard]] std::string_view FetchOutcomeName(FetchOutcome outcome);

struct MessageConfig {
    std::string from;
    std::string title;  // a message with a title or a body carries a notification
    std::string body;
    std::string link;
    std::map<std::string, std::string> data;
};

struct EngineAnalyticsConfig {
    std::string record_file = "engine_analytics_record.jsonl";
};

struct CloudServiceConfig {
    DependencyStatus dependency_status = DependencyStatus::Available;
    double dependency_delay_seconds = 0;
    // One per fetch in order; the last one repeats.
    std::vector<FetchOutcome> fetch_outcomes = {FetchOutcome::Success};
    double fetch_delay_seconds = 0;
    double throttle_seconds = 3600;  // how far ahead a throttled fetch names its retry time
    std::string fetch_error_message = "The remote configuration server could not be reached.";
    // Values a successful fetch delivers, as their text (numbers and booleans allowed in JSON).
    std::map<std::string, std::string> remote_values;
    // When set (loopback http only), a fetch reads a JSON object of values from this address.
    std::string remote_values_url;
    std::string token;
    std::vector<MessageConfig> messages;
    double message_delay_seconds = 0;
    std::string record_file = "cloud_service_record.jsonl";
};

struct AttributionConfig {
    bool start_fails = false;
    std::string start_error_message = "attribution service unavailable";
    std::map<std::string, std::string> conversion_data = {{"af_status", "Organic"}};
    std::string record_file = "attribution_record.jsonl";
};

[[nodiscard]] EngineAnalyticsConfig ParseEngineAnalyticsConfig(std::string_view text, std::string_view source);
[[nodiscard]] CloudServiceConfig ParseCloudServiceConfig(std::string_view text, std::string_view source);
[[nodiscard]] AttributionConfig ParseAttributionConfig(std::string_view text, std::string_view source);

// Reads the remote values of a JSON object text (the loopback fetch's answer).
[[nodiscard]] std::map<std::string, std::string> ParseRemoteValues(std::string_view text, std::string_view source);

// Loads <assets>/services/<fileName> with `parse`; a missing or bad file is logged and gives
// the defaults.
template <class Config>
[[nodiscard]] Config LoadStandinConfig(std::string_view fileName, Config (*parse)(std::string_view, std::string_view));

}  // namespace starhop::standin
