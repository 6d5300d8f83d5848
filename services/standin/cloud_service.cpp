/*
 * Plays a cloud back-end locally: analytics, messaging and remote configuration answer from a
 * configuration, and the calls that act on it are written to a record file. Asynchronous calls
 * record themselves, then hand a job with a delay to one worker thread, which runs the callbacks.
 * Fetched values pass through two stages: a fetch stores them aside, and only activation makes
 * them visible to GetValue, ahead of the defaults. mutex_ guards the configuration, the values and
 * the record, handlersMutex_ the listener lists, and workersMutex_ the job table. Callbacks
 * therefore arrive off the main thread, and a caller that needs the main thread must pass them on
 * itself.
 */
#include "services/standin/cloud_service.h"

#include <curl/curl.h>
#include <algorithm>

#include <cctype>
#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <stdexcept>

#include "engine/json_reader.h"
#include "engine/log.h"

// Sections: helpers (names, defaults, the loopback check, curl's body sink) · types
// (ConfigValue, times) · the service: workers · dependencies and analytics · messaging and
// topics · remote configuration (settings, defaults, fetch, activation, values).

namespace starhop::standin {
namespace {

constexpr std::size_t kMaxNameLength = 40;
// 1 << 20 is 1,048,576 bytes; a body of exactly that size is still accepted.
constexpr std::size_t kMaxFetchBytes = 1 << 20;

void CheckName(std::string_view what, std::string_view name) {
    // The cast matters because isalpha is undefined for negative char values, which bytes outside
    // ASCII can be. The empty test comes first so that name[0] exists.
    if (name.empty() || name.size() > kMaxNameLength || std::isalpha(static_cast<unsigned char>(name[0])) == 0) {
        throw std::invalid_argument(std::string(what) + " \"" + std::string(name) +
                                    "\" must start with a letter and hold 1 to 40 characters");
    }
}

// Defaults are kept as text, like fetched values, so that both go through the same ConfigValue
// conversions.
std::string DefaultText(const DefaultValue& value) {
    return std::visit(
        [](const auto& held) -> std::string {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::string>) {
                return held;
            } else if constexpr (std::is_same_v<Held, bool>) {
                // Written as words that BooleanValue reads back; to_chars accepts no bool, hence a
                // branch of its own.
                return held ? "true" : "false";
            } else {
                char buffer[32];
                const auto result = std::to_chars(buffer, buffer + sizeof buffer, held);
                return std::string(buffer, result.ptr);
            }
        },
        value);
}

// The whole authority must be a loopback host with an optional port: "http://127.0.0.1:1@host/"
// names `host`, so user information is refused outright.
bool IsLoopbackHttp(std::string_view url) {
    constexpr std::string_view scheme = "http://";
    if (url.substr(0, scheme.size()) != scheme) return false;
    url.remove_prefix(scheme.size());
    const std::string_view authority = url.substr(0, url.find_first_of("/?#"));
    for (const std::string_view host : {"127.0.0.1", "localhost", "[::1]"}) {
        if (authority.substr(0, host.size()) != host) continue;
        const std::string_view rest = authority.substr(host.size());
        if (rest.empty()) return true;
        const std::string_view port = rest.substr(1);
        return rest[0] == ':' && !port.empty() && port.size() <= 5 &&
               port.find_first_not_of("0123456789") == std::string_view::npos;
    }
    return false;
}

std::size_t CollectBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const std::size_t bytes = size * count;
    // Returning fewer bytes than were offered makes curl_easy_perform fail with a write error, so
    // an oversized body ends as a failed fetch and not as a cut-off one.
    if (body->size() + bytes > kMaxFetchBytes) return 0;  // aborts the transfer
    body->append(data, bytes);
    return bytes;
}

}  // namespace

// --- types -----------------------------------------------------------------------------------

std::int64_t ConfigValue::LongValue() const {
    std::int64_t number = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    if (result.ec == std::errc{} && result.ptr == text.data() + text.size()) return number;
    const double real = DoubleValue();
    // The bound lies just under 2^63, about 9.223e18, because casting a double outside the range
    // of int64 is undefined. "inf" parses as a number, so it has to be excluded here as well.
    if (std::isfinite(real) && std::abs(real) < 9.2e18) return static_cast<std::int64_t>(real);
    return 0;
}

double ConfigValue::DoubleValue() const {
    double number = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    // The end pointer must reach the end of the text, so "1.5x" gives 0 and not 1.5. An empty text
    // gives 0 too.
    return result.ec == std::errc{} && result.ptr == text.data() + text.size() ? number : 0.0;
}

bool ConfigValue::BooleanValue() const {
    std::string lower;
    for (const char c : text) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    // Case does not matter, so "On" is true; any text outside these four, the empty one included,
    // is false.
    return lower == "true" || lower == "1" || lower == "yes" || lower == "on";
}

std::string FormatLocalTime(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    char buffer[32];
    const std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(buffer, length);
}

// --- service ---------------------------------------------------------------------------------

CloudService& CloudService::Instance() {
    static CloudService instance;
    return instance;
}

CloudService::CloudService() {
    // Loaded before the record is made, since the configuration names the record file.
    config_ = LoadStandinConfig("cloud_service.json", &ParseCloudServiceConfig);
    record_ = std::make_unique<RecordFile>(config_.record_file);
}

CloudService::~CloudService() { Shutdown(); }

void CloudService::Shutdown() {
    // The worker is joined before the flush so that lines written by its last jobs are included.
    // Joining is also required before destruction: destroying a joinable std::thread ends the
    // program.
    JoinWorkers();
    record_->Flush();
}

void CloudService::Configure(CloudServiceConfig config) {
    // Must come before mutex_ is taken: jobs lock that mutex themselves, and joining while holding
    // it would wait for ever. For the same reason neither Configure nor Shutdown may be called
    // from a callback on the worker, which would join itself.
    JoinWorkers();
    {
        // Held in its own block, so this method never owns both mutexes. nextHandlerId_ is not
        // reset, so an id from before the reset cannot remove a listener added later.
        std::lock_guard handlers(handlersMutex_);
        messageHandlers_.clear();
        tokenHandlers_.clear();
    }
    std::lock_guard lock(mutex_);
    // Closed explicitly because the assignment below builds the new RecordFile before it destroys
    // the old one; both may name the same file.
    record_->Close();
    config_ = std::move(config);
    record_ = std::make_unique<RecordFile>(config_.record_file);
    collectionEnabled_ = false;
    tokenRegistration_ = false;
    settings_ = {};
    defaults_.clear();
    active_.clear();
    fetched_.reset();
    info_ = {};
    fetchCount_ = 0;
}

// Queues a job and starts the worker on first need. A delay of zero or less makes the job due at
// once; while JoinWorkers is stopping the worker, the job is dropped without a call.
void CloudService::Spawn(double delaySeconds, std::function<void()> job) {
    std::lock_guard lock(workersMutex_);
    if (stopping_) return;
    const auto delay = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(delaySeconds > 0 ? delaySeconds : 0));
    jobs_.push_back(Job{std::chrono::steady_clock::now() + delay, nextJob_++, std::move(job)});
    if (!worker_.joinable()) {
        worker_ = std::thread([this] { RunWorker(); });
    } else {
        // The worker may be sleeping until a later job is due, so it must look at the table again.
        // With a job due in 5 s and a new one due in 1 s, it would otherwise oversleep by 4 s.
        workerWake_.notify_one();
    }
}

void CloudService::RunWorker() {
    std::unique_lock lock(workersMutex_);
    for (;;) {
        // The earliest due time wins, and equal times go by sequence, so such jobs run in the
        // order they were queued. The table itself is unsorted.
        const auto next = std::min_element(jobs_.begin(), jobs_.end(), [](const Job& a, const Job& b) {
            return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
        });
        const auto now = std::chrono::steady_clock::now();
        if (next != jobs_.end() && next->due <= now) {
            // Moved out and erased before the lock is released, since further jobs may reallocate
            // the vector and leave the iterator invalid.
            std::function<void()> run = std::move(next->run);
            jobs_.erase(next);
            lock.unlock();  // a job may start further jobs
            run();
            lock.lock();
            continue;
        }
        // Tested only after the search for due jobs, so a stopping worker first runs the ones
        // JoinWorkers left in the table.
        if (stopping_) return;
        if (next == jobs_.end()) {
            workerWake_.wait(lock);
        } else {
            // A copy: waiting lets go of the lock, and a job spawned meanwhile may move the table.
            const auto due = next->due;
            workerWake_.wait_until(lock, due);
        }
    }
}

// Stops the worker after it has run the jobs already due, and drops the later ones, whose
// callbacks then never come. A fetch still two seconds away is thus discarded instead of holding
// up the caller.
void CloudService::JoinWorkers() {
    {
        std::lock_guard lock(workersMutex_);
        stopping_ = true;
        const auto now = std::chrono::steady_clock::now();
        std::erase_if(jobs_, [now](const Job& job) { return job.due > now; });
    }
    workerWake_.notify_all();
    // Waits with workersMutex_ released, because the worker needs it to take its remaining jobs
    // and to leave the loop.
    if (worker_.joinable()) worker_.join();
    std::lock_guard lock(workersMutex_);
    jobs_.clear();  // refused while stopping
    // Lets Spawn accept jobs again. The joined thread is no longer joinable, so the next job
    // starts a new one.
    stopping_ = false;
}

// The caller must hold mutex_, which guards both record_ and the shared line_ that most callers
// build their text in.
void CloudService::RecordLocked(JsonLine& line) { record_->Write(line.End().text()); }

void CloudService::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    double delay = 0;
    {
        std::lock_guard lock(mutex_);
        line_.Begin()
            .Key("call")
            .String("check_dependencies")
            .Key("status")
            .String(DependencyStatusName(config_.dependency_status));
        RecordLocked(line_);
        delay = config_.dependency_delay_seconds;
    }
    // Spawned after mutex_ is released. The status is read again when the job runs, and `done` is
    // called outside the lock so that it can call the service.
    Spawn(delay, [this, done = std::move(done)] {
        DependencyStatus status{};
        {
            std::lock_guard lock(mutex_);
            status = config_.dependency_status;
        }
        done(status);
    });
}

void CloudService::SetAnalyticsCollectionEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    collectionEnabled_ = enabled;
    line_.Begin().Key("call").String("analytics_collection").Key("enabled").Bool(enabled);
    RecordLocked(line_);
}

void CloudService::LogEvent(std::string_view name) { LogEvent(name, {}); }

void CloudService::LogEvent(std::string_view name, std::span<const ServiceParameter> parameters) {
    CheckName("event name", name);
    // All names are checked before the line is begun, so a bad one throws without leaving a
    // half-built or recorded event.
    for (const ServiceParameter& parameter : parameters) CheckName("parameter name", parameter.name);
    std::lock_guard lock(mutex_);
    // An event is recorded even while collection is off; the "collected" field tells the two cases
    // apart.
    line_.Begin().Key("call").String("log_event").Key("name").String(name).Key("collected").Bool(collectionEnabled_);
    line_.Key("params").BeginArray();
    for (const ServiceParameter& parameter : parameters) {
        line_.BeginObject().Key("name").String(parameter.name);
        if (const auto* text = std::get_if<std::string>(&parameter.value)) {
            line_.Key("string").String(*text);
        } else if (const auto* integer = std::get_if<std::int64_t>(&parameter.value)) {
            line_.Key("long").Int(*integer);
        } else {
            line_.Key("double").Double(std::get<double>(parameter.value));
        }
        line_.EndObject();
    }
    line_.EndArray();
    RecordLocked(line_);
}

void CloudService::SetUserProperty(std::string_view name, std::string_view value) {
    std::lock_guard lock(mutex_);
    line_.Begin().Key("call").String("user_property").Key("name").String(name).Key("value").String(value);
    RecordLocked(line_);
}

void CloudService::SetTokenRegistrationOnInitEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    tokenRegistration_ = enabled;
    line_.Begin().Key("call").String("token_registration_on_init").Key("enabled").Bool(enabled);
    RecordLocked(line_);
}

int CloudService::AddMessageReceived(std::function<void(const ReceivedMessage&)> handler) {
    std::lock_guard lock(handlersMutex_);
    messageHandlers_.emplace_back(nextHandlerId_, std::move(handler));
    return nextHandlerId_++;
}

void CloudService::RemoveMessageReceived(int id) {
    std::lock_guard lock(handlersMutex_);
    std::erase_if(messageHandlers_, [id](const auto& entry) { return entry.first == id; });
}

int CloudService::AddTokenReceived(std::function<void(const std::string&)> handler) {
    std::lock_guard lock(handlersMutex_);
    tokenHandlers_.emplace_back(nextHandlerId_, std::move(handler));
    return nextHandlerId_++;
}

void CloudService::RemoveTokenReceived(int id) {
    std::lock_guard lock(handlersMutex_);
    std::erase_if(tokenHandlers_, [id](const auto& entry) { return entry.first == id; });
}

void CloudService::SubscribeAsync(std::string_view topic) {
    double delay = 0;
    {
        std::lock_guard lock(mutex_);
        line_.Begin().Key("call").String("subscribe").Key("topic").String(topic);
        RecordLocked(line_);
        delay = config_.message_delay_seconds;
    }
    // The topic does not filter anything: each subscription delivers the token, if due, and then
    // the whole configured message list in order.
    Spawn(delay, [this] {
        std::string token;
        bool sendToken = false;
        std::vector<MessageConfig> messages;
        {
            std::lock_guard lock(mutex_);
            // Registration is looked up when the job runs, so enabling it after subscribing but
            // before the delay has passed still counts.
            sendToken = tokenRegistration_ && !config_.token.empty();
            token = config_.token;
            messages = config_.messages;
        }
        // mutex_ is already released here, so a handler can log events. handlersMutex_ stays held
        // throughout, so a handler must not add or remove handlers.
        std::lock_guard handlers(handlersMutex_);
        if (sendToken) {
            for (auto& [id, handler] : tokenHandlers_) handler(token);
        }
        for (const MessageConfig& message : messages) {
            ReceivedMessage received;
            // Without a title and a body the notification is left unset, and the listener gets a
            // data-only message.
            if (!message.title.empty() || !message.body.empty()) {
                received.notification = MessageNotification{message.title, message.body};
            }
            received.from = message.from;
            received.link = message.link;
            received.data = message.data;
            for (auto& [id, handler] : messageHandlers_) handler(received);
        }
    });
}

RemoteConfigSettings CloudService::GetSettings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

void CloudService::SetSettings(RemoteConfigSettings settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
    line_.Begin().Key("call").String("remote_config_settings").Key("developer_mode").Bool(settings.isDeveloperMode);
    RecordLocked(line_);
}

void CloudService::SetDefaults(const std::vector<std::pair<std::string, DefaultValue>>& defaults) {
    std::lock_guard lock(mutex_);
    line_.Begin().Key("call").String("set_defaults").Key("values").BeginObject();
    for (const auto& [key, value] : defaults) {
        // Merges into the earlier defaults: a key given again takes the new text, and keys not
        // named keep theirs.
        defaults_[key] = DefaultText(value);
        line_.Key(key).String(defaults_[key]);
    }
    line_.EndObject();
    RecordLocked(line_);
}

void CloudService::FetchAsync(std::chrono::duration<double, std::ratio<3600>> cacheExpiration,
                              std::function<void(const FetchTaskResult&)> done) {
    double delay = 0;
    {
        std::lock_guard lock(mutex_);
        // The cache time is only recorded; it does not make a fetch reuse earlier values.
        line_.Begin().Key("call").String("fetch").Key("cache_expiration_hours").Double(cacheExpiration.count());
        RecordLocked(line_);
        delay = config_.fetch_delay_seconds;
    }
    Spawn(delay, [this, done = std::move(done)] {
        FetchOutcome outcome{};
        std::string url;
        FetchTaskResult result;
        {
            std::lock_guard lock(mutex_);
            const auto& outcomes = config_.fetch_outcomes;
            // The n-th fetch takes the n-th outcome and the last one repeats: with three
            // configured, the fourth fetch has fetchCount_ 3 and takes index min(3, 2) = 2. The
            // empty test also keeps size() - 1 from wrapping round.
            outcome = outcomes.empty() ? FetchOutcome::Success : outcomes[std::min(fetchCount_, outcomes.size() - 1)];
            ++fetchCount_;
            url = config_.remote_values_url;
            result.message = config_.fetch_error_message;
        }
        std::optional<std::map<std::string, std::string>> downloaded;
        if (outcome == FetchOutcome::Success && !url.empty()) {
            // Runs with no lock held, since a download may take seconds and other calls need
            // mutex_. A failure replaces the configured error message with the actual reason.
            downloaded = FetchFromUrl(url, result.message);
            if (!downloaded) outcome = FetchOutcome::Faulted;
        }
        {
            std::lock_guard lock(mutex_);
            const auto now = std::chrono::system_clock::now();
            switch (outcome) {
                case FetchOutcome::Success: {
                    // An earlier throttle end is carried over, and the fetch time is set in this
                    // case only.
                    info_ = {LastFetchStatus::Success, FetchFailureReason::Invalid, info_.throttledEndTime, now};
                    // Replaces a fetched set that was never activated; active_ stays as it is
                    // until ActivateFetched.
                    auto& values = fetched_.emplace();
                    for (const auto& [key, value] : downloaded ? *downloaded : config_.remote_values)
                        values[key] = value;
                    break;
                }
                case FetchOutcome::Failure:
                    info_.lastFetchStatus = LastFetchStatus::Failure;
                    info_.lastFetchFailureReason = FetchFailureReason::Error;
                    break;
                case FetchOutcome::Throttled:
                    info_.lastFetchStatus = LastFetchStatus::Failure;
                    info_.lastFetchFailureReason = FetchFailureReason::Throttled;
                    info_.throttledEndTime = now + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                                       std::chrono::duration<double>(config_.throttle_seconds));
                    break;
                case FetchOutcome::Pending: info_.lastFetchStatus = LastFetchStatus::Pending; break;
                // Cancelled and faulted fetches are reported through the result alone; info_ keeps
                // the state of the fetch before.
                case FetchOutcome::Cancelled: result.cancelled = true; break;
                case FetchOutcome::Faulted: result.faulted = true; break;
            }
            JsonLine line;
            line.Begin().Key("call").String("fetch_completed").Key("outcome").String(FetchOutcomeName(outcome));
            if (result.faulted) line.Key("error").String(result.message);
            RecordLocked(line);
        }
        // Called after the lock is released, so the callback can go straight on to Info,
        // ActivateFetched and GetValue.
        done(result);
    });
}

std::optional<std::map<std::string, std::string>> CloudService::FetchFromUrl(const std::string& url,
                                                                             std::string& error) const {
    if (!IsLoopbackHttp(url)) {
        error = "remote values address " + url + " refused: only http on the loopback interface is fetched";
        return std::nullopt;
    }
    static std::once_flag curlReady;
    // Global set-up must happen once, before any handle is made.
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        error = "cannot start a web request";
        return std::nullopt;
    }
    std::string body;
    long status = 0;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    // A redirect is not followed, so it cannot lead away from the checked address; it arrives as
    // its own status, such as 302, and fails the test for 200.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its timeouts, which is unsuitable on a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 2000L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 5000L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode code = curl_easy_perform(curl);
    // Read before the cleanup, which frees the handle.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK) {
        error = "fetch from " + url + " failed: " + curl_easy_strerror(code);
        return std::nullopt;
    }
    // curl counts an error page as a successful transfer, so a 404 gets past the code check and is
    // caught here.
    if (status != 200) {
        error = "fetch from " + url + " answered HTTP " + std::to_string(status);
        return std::nullopt;
    }
    try {
        return ParseRemoteValues(body, url);
    } catch (const engine::JsonError& failure) {
        error = failure.what();
        return std::nullopt;
    }
}

FetchInfo CloudService::Info() const {
    std::lock_guard lock(mutex_);
    return info_;
}

bool CloudService::ActivateFetched() {
    std::lock_guard lock(mutex_);
    const bool activated = fetched_.has_value();
    if (activated) {
        // The fetched set replaces the active one as a whole, so a key missing from it falls back
        // to its default. A second call without a new fetch returns false and keeps the active
        // values.
        active_ = std::move(*fetched_);
        fetched_.reset();
    }
    line_.Begin().Key("call").String("activate").Key("activated").Bool(activated);
    RecordLocked(line_);
    return activated;
}

ConfigValue CloudService::GetValue(std::string_view key) const {
    std::lock_guard lock(mutex_);
    // Active values hide defaults of the same key; a key found in neither gives a
    // default-constructed value and no error.
    if (const auto found = active_.find(key); found != active_.end()) return {found->second};
    if (const auto found = defaults_.find(key); found != defaults_.end()) return {found->second};
    return {};
}

std::vector<std::string> CloudService::Keys() const {
    std::lock_guard lock(mutex_);
    // The map gives each key once, in sorted order, even when it has both a default and an active
    // value.
    std::map<std::string, bool, std::less<>> keys;
    for (const auto& [key, value] : defaults_) keys[key] = true;
    for (const auto& [key, value] : active_) keys[key] = true;
    std::vector<std::string> list;
    for (const auto& [key, present] : keys) list.push_back(key);
    return list;
}

}  // namespace starhop::standin
