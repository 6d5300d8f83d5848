#include "services/standin/standin_config.h"

#include <array>
#include <charconv>
#include <utility>

#include "engine/json_reader.h"
#include "engine/log.h"
#include "engine/text_assets.h"

namespace starhop::standin {

// CloudServiceConfig has no entry in this list: its status, outcomes and remote values need
// conversions of their own, so ParseCloudServiceConfig reads it key by key.
STARHOP_JSON_RECORD(MessageConfig, from, title, body, link, data)
STARHOP_JSON_RECORD(EngineAnalyticsConfig, record_file)
STARHOP_JSON_RECORD(AttributionConfig, start_fails, start_error_message, conversion_data, record_file)

namespace {

constexpr double kMaxStandinSeconds = 3600;

// Serves both directions, text to value in ReadName and value to text in DependencyStatusName. The
// size must match the number of entries: a spare slot would hold an empty name, which an empty
// text in the JSON would then match.
constexpr std::array<std::pair<DependencyStatus, std::string_view>, 8> kStatusNames = {{
    {DependencyStatus::Available, "Available"},
    {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
    {DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
    {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
    {DependencyStatus::UnavailablePermission, "UnavailablePermission"},
    {DependencyStatus::UnavailableUpdaterequired, "UnavailableUpdaterequired"},
    {DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
    {DependencyStatus::UnavailableOther, "UnavailableOther"},
}};

constexpr std::array<std::pair<FetchOutcome, std::string_view>, 6> kOutcomeNames = {{
    {FetchOutcome::Success, "success"},
    {FetchOutcome::Failure, "failure"},
    {FetchOutcome::Throttled, "throttled"},
    {FetchOutcome::Pending, "pending"},
    {FetchOutcome::Cancelled, "cancelled"},
    {FetchOutcome::Faulted, "faulted"},
}};

// Finds the enumerator by exact, case-sensitive comparison, so "Success" is not accepted for
// "success". On a miss the error lists the whole table. There is no return after Fail(), so the
// function depends on Fail() not coming back.
template <class Enum, std::size_t N>
Enum ReadName(const engine::JsonReader& reader, const std::array<std::pair<Enum, std::string_view>, N>& names) {
    std::string text;
    reader.Read(text);
    for (const auto& [value, name] : names) {
        if (name == text) return value;
    }
    std::string known;
    for (const auto& entry : names) known += (known.empty() ? "" : ", ") + std::string(entry.second);
    reader.Fail("unknown value \"" + text + "\" (expected one of " + known + ")");
}

// Builds the dotted path shown in errors: "remote_values" and "speed" give "remote_values.speed",
// and at the top level, where the path is empty, the key stands alone.
std::string Child(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// A scalar as the text the service's value views parse.
std::string ScalarText(const engine::JsonReader& reader) {
    const nlohmann::json& value = reader.value();
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    if (value.is_number_integer()) return value.dump();
    // to_chars gives the shortest text that reads back as the same double, independent of the
    // locale: 0.10 becomes 0.1 and 2.0 becomes 2. Null, arrays and objects match none of the
    // branches and are refused below.
    if (value.is_number_float()) {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.get<double>());
        return std::string(buffer, result.ptr);
    }
    reader.Fail(std::string("expected a text, number or bool, found ") + value.type_name());
}

std::map<std::string, std::string> ReadValueMap(const engine::JsonReader& reader, std::string_view source) {
    if (!reader.value().is_object())
        reader.Fail(std::string("expected an object, found ") + reader.value().type_name());
    std::map<std::string, std::string> values;
    // One value that is not a scalar rejects the whole map, and the error names its key. An empty
    // object gives an empty map.
    for (const auto& [key, item] : reader.value().items()) {
        values[key] = ScalarText(engine::JsonReader(item, source, Child(reader.path(), key)));
    }
    return values;
}

// Record files live in the data folder: a bare file name, never a path.
void CheckFileName(const engine::JsonReader& reader, std::string_view source, const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
        name.find('\0') != std::string::npos) {
        // The reader is built on the enclosing value, since the key itself may be absent; it only
        // serves to put record_file into the error's path.
        engine::JsonReader(reader.value(), source, Child(reader.path(), "record_file"))
            .Fail("expected a plain file name, found \"" + name + "\"");
    }
}

}  // namespace

std::string_view DependencyStatusName(DependencyStatus status) {
    for (const auto& [value, name] : kStatusNames) {
        if (value == status) return name;
    }
    // Reached only by a value outside the table, such as one cast from an integer. The views
    // returned here point at string literals, so they stay valid.
    return "UnavailableOther";
}

std::string_view FetchOutcomeName(FetchOutcome outcome) {
    for (const auto& [value, name] : kOutcomeNames) {
        if (value == outcome) return name;
    }
    return "success";
}

EngineAnalyticsConfig ParseEngineAnalyticsConfig(std::string_view text, std::string_view source) {
    const nlohmann::json value = engine::ParseJson(text, source);
    const engine::JsonReader reader(value, source);
    EngineAnalyticsConfig config;
    reader.Read(config);
    // Runs on the finished struct, so a default name has to pass the same check as one from the
    // JSON.
    CheckFileName(reader, source, config.record_file);
    return config;
}

CloudServiceConfig ParseCloudServiceConfig(std::string_view text, std::string_view source) {
    const nlohmann::json value = engine::ParseJson(text, source);
    const engine::JsonReader reader(value, source);
    // find() on a JSON value that is not an object just finds nothing, so without this check an
    // array would pass the lookups below as if its keys were absent.
    if (!value.is_object()) reader.Fail(std::string("expected an object, found ") + value.type_name());
    CloudServiceConfig config;
    // Calls `read` only when the key is present; an absent key leaves the struct's default in
    // place.
    auto field = [&](std::string_view key, auto&& read) {
        const auto found = value.find(key);
        if (found != value.end()) read(engine::JsonReader(*found, source, std::string(key)));
    };
    field("dependency_status",
          [&](const engine::JsonReader& r) { config.dependency_status = ReadName(r, kStatusNames); });
    reader.Field("dependency_delay_seconds", config.dependency_delay_seconds);
    field("fetch_outcomes", [&](const engine::JsonReader& r) {
        if (!r.value().is_array() || r.value().empty()) r.Fail("expected a non-empty array of fetch outcomes");
        // The listed outcomes replace the default ones instead of being added to them. A bad
        // second entry is reported as fetch_outcomes[1].
        config.fetch_outcomes.clear();
        for (std::size_t i = 0; i < r.value().size(); ++i) {
            config.fetch_outcomes.push_back(ReadName(
                engine::JsonReader(r.value()[i], source, r.path() + "[" + std::to_string(i) + "]"), kOutcomeNames));
        }
    });
    reader.Field("fetch_delay_seconds", config.fetch_delay_seconds);
    reader.Field("throttle_seconds", config.throttle_seconds);
    reader.Field("fetch_error_message", config.fetch_error_message);
    field("remote_values", [&](const engine::JsonReader& r) { config.remote_values = ReadValueMap(r, source); });
    reader.Field("remote_values_url", config.remote_values_url);
    reader.Field("token", config.token);
    reader.Field("messages", config.messages);
    reader.Field("message_delay_seconds", config.message_delay_seconds);
    reader.Field("record_file", config.record_file);
    CheckFileName(reader, source, config.record_file);
    // Each duration by its own key: a huge value would overflow the clock arithmetic it feeds.
    const std::pair<std::string_view, double> durations[] = {
        {"dependency_delay_seconds", config.dependency_delay_seconds},
        {"fetch_delay_seconds", config.fetch_delay_seconds},
        {"message_delay_seconds", config.message_delay_seconds},
        {"throttle_seconds", config.throttle_seconds},
    };
    for (const auto& [key, seconds] : durations) {
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // too. Both ends are allowed: 3600 passes and 3600.5 does not.
        if (!(seconds >= 0 && seconds <= kMaxStandinSeconds)) {
            engine::JsonReader(value[std::string(key)], source, std::string(key))
                .Fail("must lie between 0 and " + std::to_string(static_cast<int>(kMaxStandinSeconds)) + " seconds");
        }
    }
    return config;
}

AttributionConfig ParseAttributionConfig(std::string_view text, std::string_view source) {
    const nlohmann::json value = engine::ParseJson(text, source);
    const engine::JsonReader reader(value, source);
    AttributionConfig config;
    reader.Read(config);
    CheckFileName(reader, source, config.record_file);
    return config;
}

std::map<std::string, std::string> ParseRemoteValues(std::string_view text, std::string_view source) {
    const nlohmann::json value = engine::ParseJson(text, source);
    // The document itself is the map, with no enclosing remote_values key, so error paths start at
    // the value's own key.
    return ReadValueMap(engine::JsonReader(value, source), source);
}

// A missing asset is a warning and a malformed one an error, but both end in a complete default
// struct: nothing read before a failure is kept. Exceptions other than JsonError pass through to
// the caller.
template <class Config>
Config LoadStandinConfig(std::string_view fileName, Config (*parse)(std::string_view, std::string_view)) {
    const std::string relative = "services/" + std::string(fileName);
    std::string error;
    const auto asset = engine::LoadTextAsset(relative, &error);
    if (!asset) {
        engine::LogWarning("Service stand-in: " + error + "; using the default configuration");
        return Config{};
    }
    try {
        // The relative path doubles as the source name, so parse errors can say which asset they
        // come from.
        return parse(asset->text, relative);
    } catch (const engine::JsonError& failure) {
        engine::LogError(std::string("Service stand-in configuration: ") + failure.what() +
                         "; using the default configuration");
        return Config{};
    }
}

// The template's body is visible only in this source file, so each configuration type loaded from
// elsewhere needs an explicit instantiation here; without it the program would not link.
template EngineAnalyticsConfig LoadStandinConfig(std::string_view,
                                                 EngineAnalyticsConfig (*)(std::string_view, std::string_view));
template CloudServiceConfig LoadStandinConfig(std::string_view,
                                              CloudServiceConfig (*)(std::string_view, std::string_view));
template AttributionConfig LoadStandinConfig(std::string_view,
                                             AttributionConfig (*)(std::string_view, std::string_view));

}  // namespace starhop::standin
