#pragma once
// Stand-in for the analytics, remote-configuration and push-messaging service.
//
// Configured from assets/services/cloud_service.json (or Configure()): dependency status and
// delay, fetch outcomes and delay, remote values (or a loopback address to fetch them from),
// a registration token and messages to deliver. Asynchronous operations complete on worker
// threads, as the real service does. Everything it receives is recorded as JSON lines.
//
// Sections: types · service (dependency, analytics, messaging, remote configuration, workers)
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "services/analytic_params.h"
#include "services/standin/json_line.h"
#include "services/standin/record_file.h"
#include "services/standin/standin_config.h"

namespace starhop::standin {

// --- types -----------------------------------------------------------------------------------

// One event parameter as the service takes it: a text, a 64-bit integer or a double.
struct ServiceParameter {
    std::string name;
    std::variant<std::string, std::int64_t, double> value;
};

struct FetchTaskResult {
    bool cancelled = false;
    bool faulted = false;
    std::string message;  // why it faulted
};

enum class LastFetchStatus : std::int32_t { Success = 0, Failure = 1, Pending = 2 };
enum class FetchFailureReason : std::int32_t { Invalid = 0, Throttled = 1, Error = 2 };

struct FetchInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Success;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
    std::chrono::system_clock::time_point throttledEndTime{};
    std::chrono::system_clock::time_point fetchTime{};
};

// A remote value with the service's views of it.
struct ConfigValue {
    std::string text;
    [[nodiscard]] std::int64_t LongValue() const;
    [[nodiscard]] double DoubleValue() const;
    [[nodiscard]] const std::string& StringValue() const { return text; }
    [[nodiscard]] bool BooleanValue() const;
};

struct RemoteConfigSettings {
    bool isDeveloperMode = false;
};

struct MessageNotification {
    std::string title;
    std::string body;
};

struct ReceivedMessage {
    std::optional<MessageNotification> notification;
    std::string from;
    std::string link;
    std::map<std::string, std::string> data;
};

using DefaultValue = std::variant<std::string, std::int32_t, std::int64_t, double, bool>;

// "2026-12-22 20:46:32" in local time.
[[nodiscard]] std::string FormatLocalTime(std::chrono::system_clock::time_point time);

// --- service ---------------------------------------------------------------------------------

class CloudService {
public:
    static CloudService& Instance();
    ~CloudService();
    CloudService(const CloudService&) = delete;
    CloudService& operator=(const CloudService&) = delete;

    // Waits for running operations, closes the record so far and starts over with `config`
    // (no defaults, values, handlers or subscriptions).
    void Configure(CloudServiceConfig config);
    // Waits for running operations (delays are cut short; operations not yet begun never
    // complete) and writes the record to disk.
    void Shutdown();

    // Dependency check; `done` runs on a worker thread.
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);

    // Analytics. LogEvent throws std::invalid_argument for a name the service refuses (empty,
    // longer than 40 characters, or not starting with a letter).
    void SetAnalyticsCollectionEnabled(bool enabled);
    void LogEvent(std::string_view name);
    void LogEvent(std::string_view name, std::span<const ServiceParameter> parameters);
    void SetUserProperty(std::string_view name, std::string_view value);

    // Messaging. Handlers run on the worker thread that delivers.
    void SetTokenRegistrationOnInitEnabled(bool enabled);
    int AddMessageReceived(std::function<void(const ReceivedMessage&)> handler);
    void RemoveMessageReceived(int id);
    int AddTokenReceived(std::function<void(const std::string&)> handler);
    void RemoveTokenReceived(int id);
    // Records the subscription; then, on a worker thread, delivers the token (when registration
    // is on) and the configured messages.
    void SubscribeAsync(std::string_view topic);

    // Remote configuration.
    [[nodiscard]] RemoteConfigSettings GetSettings() const;
    void SetSettings(RemoteConfigSettings settings);
    void SetDefaults(const std::vector<std::pair<std::string, DefaultValue>>& defaults);
    // `done` runs on a worker thread.
    void FetchAsync(std::chrono::duration<double, std::ratio<3600>> cacheExpiration,
                    std::function<void(const FetchTaskResult&)> done);
    [[nodiscard]] FetchInfo Info() const;
    // Makes the last successful fetch's values active; false when there was nothing new.
    bool ActivateFetched();
    // The active fetched value, else the default, else an empty text.
    [[nodiscard]] ConfigValue GetValue(std::string_view key) const;
    [[nodiscard]] std::vector<std::string> Keys() const;

    [[nodiscard]] RecordFile& record() { return *record_; }

private:
    CloudService();
    void Spawn(double delaySeconds, std::function<void()> job);
    // Started jobs finish and due ones still run; delayed ones are dropped.
    void JoinWorkers();
    void RecordLocked(JsonLine& line);
    [[nodiscard]] std::optional<std::map<std::string, std::string>> FetchFromUrl(const std::string& url,
                                                                                 std::string& error) const;

    mutable std::mutex mutex_;
    CloudServiceConfig config_;
    std::unique_ptr<RecordFile> record_;
    JsonLine line_;  // main-thread records; worker records build their own

    bool collectionEnabled_ = false;
    bool tokenRegistration_ = false;
    RemoteConfigSettings settings_;
    std::map<std::string, std::string, std::less<>> defaults_;
    std::map<std::string, std::string, std::less<>> active_;
    std::optional<std::map<std::string, std::string, std::less<>>> fetched_;
    FetchInfo info_;
    std::size_t fetchCount_ = 0;

    std::mutex handlersMutex_;  // held while delivering, so removing a handler waits for it
    std::vector<std::pair<int, std::function<void(const ReceivedMessage&)>>> messageHandlers_;
    std::vector<std::pair<int, std::function<void(const std::string&)>>> tokenHandlers_;
    int nextHandlerId_ = 1;

    // One worker thread runs every job in due order, so a service that lives for hours holds
    // one thread stack, not one per call.
    struct Job {
        std::chrono::steady_clock::time_point due;
        std::uint64_t sequence = 0;
        std::function<void()> run;
    };
    void RunWorker();

    std::mutex workersMutex_;
    std::condition_variable workerWake_;
    bool stopping_ = false;
    std::vector<Job> jobs_;
    std::uint64_t nextJob_ = 0;
    std::thread worker_;
};

}  // namespace starhop::standin
