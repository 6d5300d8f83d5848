/*
 * Keeps per-user counters and running totals in PlayerPrefs and passes each new value on as a user
 * property. Count and Accumulate read the stored value, report the new one through SetProperty,
 * store it with a write-behind call and set wroteBehind_. The next Update, or OnDestroy, then
 * turns that flag into a Save. SetProperty takes only keys that Awake has put in keyMap, so Awake
 * has to run first.
 */
#include "services/user_properties_tracker.h"

#include <array>
#include <charconv>
#include <limits>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/player_prefs.h"
#include "engine/time.h"
#include "services/development.h"
#include "services/privacy_consent.h"
#include "services/standin/cloud_service.h"

namespace starhop {
namespace {

constexpr std::array<std::string_view, 23> kAcceptedKeys = {
    "ab",
    "uid",
    "bannerads_click",
    "bannerads_show",
    "fullads_click",
    "fullads_finish",
    "fullads_show",
    "videoads_click",
    "videoads_finish",
    "videoads_show",
    "lvl",
    "screen",
    "session",
    "session_duration",
    "song_buy",
    "song_end",
    "song_start",
    "total_time",
    "play_time",
    "ccol",
    "cown",
    "scol",
    "sown",
};

std::string FloatText(float value) {
    char buffer[32];
    // Gives the shortest text that reads back as the same float, so 0.1F becomes "0.1". No
    // terminator is written, hence the end taken from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

UserPropertiesTracker* UserPropertiesTracker::Instance() { return instance_.GetOrReport(); }

void UserPropertiesTracker::Awake() {
    // An instance whose claim fails keeps an empty keyMap, so its SetProperty refuses every key.
    if (instance_.Claim(*this)) {
        for (const std::string_view key : kAcceptedKeys) keyMap.emplace(key, key);
    }
}

void UserPropertiesTracker::OnDestroy() {
    instance_.Release(*this);
    if (wroteBehind_) engine::PlayerPrefs::Save();
}

void UserPropertiesTracker::Update() {
    if (!wroteBehind_) return;
    wroteBehind_ = false;
    engine::PlayerPrefs::Save();
}

bool UserPropertiesTracker::SetProperty(std::string_view key, std::string_view value) {
    const auto found = keyMap.find(std::string(key));
    if (found == keyMap.end()) {
        engine::LogError(gameObject().name() + " you are not init for this key, and it not be tracked!");
        return false;
    }
    Development::Log("UserPropertiesTracker [" + std::string(key) + "] : " + std::string(value), 3);
    // Counted here either way; sent only with the player's analytics consent.
    if (PrivacyConsent::AnalyticsAllowed()) standin::CloudService::Instance().SetUserProperty(found->second, value);
    return true;
}

void UserPropertiesTracker::Count(std::string_view key) {
    // The stored value comes from the settings file: a counter at the largest value stays there.
    const int stored = engine::PlayerPrefs::GetInt(key, 0);
    const int n = stored < std::numeric_limits<int>::max() ? stored + 1 : stored;
    SetProperty(key, std::to_string(n));
    // Behind: a step costs the frame no disk sync, and is committed well before the next frame.
    engine::PlayerPrefs::SetIntBehind(key, n);
    wroteBehind_ = true;
}

void UserPropertiesTracker::Accumulate(std::string_view key, float increment) {
    const float total = engine::PlayerPrefs::GetFloat(key, 0.0F) + increment;
    SetProperty(key, FloatText(total));
    engine::PlayerPrefs::SetFloatBehind(key, total);
    wroteBehind_ = true;
}

void UserPropertiesTracker::AddSongStart() {
    Count("song_start");
    // Play time is gathered per song: the sum starts at zero here, AddPlayTimePass adds to it, and
    // AddSongEnd puts it on the stored "play_time".
    playTimePassed = 0;
}

void UserPropertiesTracker::AddSongEnd() {
    Count("song_end");
    AddTimeSP(playTimePassed);
}

double UserPropertiesTracker::ElapsedSinceLastMark() {
    const double now = engine::Time::realtimeAsDouble();
    if (!curTotalTime) {
        curTotalTime = now;
        return 0;
    }
    const double elapsed = now - *curTotalTime;
    // The mark moves with each reading, so no stretch is counted twice: marks at 10.0 and 25.5
    // return 0 and then 15.5.
    curTotalTime = now;
    return elapsed;
}

void UserPropertiesTracker::OnApplicationQuit() {
    UpdateTotalPlayTime();
    engine::PlayerPrefs::Save();
}

void UserPropertiesTracker::OnApplicationPause(bool paused) {
    if (paused) {
        UpdateTotalPlayTime();
    } else {
        // Moves the mark without adding anything, which leaves the pause out of the total: paused
        // at 100, resumed at 160 and quit at 170 adds 10 for the last stretch.
        curTotalTime = engine::Time::realtimeAsDouble();
    }
}

}  // namespace starhop
