/*
 * Keeps the consent answers in the player preferences as two 0/1 flags and a time text. The time
 * key doubles as the mark that a choice exists, so both permission queries test it before their
 * flag.
 */
#include "services/privacy_consent.h"

#include <chrono>
#include <ctime>

#include "engine/log.h"
#include "engine/player_prefs.h"

namespace starhop {

namespace {
std::string UtcNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    // gmtime_r fills the caller's own buffer, so no static one is shared between threads.
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(text, length);
}
}  // namespace

bool PrivacyConsent::Chosen() { return engine::PlayerPrefs::HasKey(kTimeKey); }

// A stored 1 without the time key still reads as not allowed.
bool PrivacyConsent::AnalyticsAllowed() { return Chosen() && engine::PlayerPrefs::GetInt(kAnalyticsKey) == 1; }

bool PrivacyConsent::PersonalisedAdsAllowed() { return Chosen() && engine::PlayerPrefs::GetInt(kAdsKey) == 1; }

std::string PrivacyConsent::ChosenAt() { return engine::PlayerPrefs::GetString(kTimeKey); }

void PrivacyConsent::Record(bool analytics, bool personalisedAds) {
    engine::PlayerPrefs::SetInt(kAnalyticsKey, analytics ? 1 : 0);
    engine::PlayerPrefs::SetInt(kAdsKey, personalisedAds ? 1 : 0);
    // Written last: a choice counts as made only once both purposes are stored.
    engine::PlayerPrefs::SetString(kTimeKey, UtcNow());
    engine::LogInfo(std::string("Privacy choices: analytics ") + (analytics ? "on" : "off") + ", personalised ads " +
                    (personalisedAds ? "on" : "off"));
    // Raised after the three writes, so a listener that queries the class sees the new choice.
    Changed().Raise();
}

engine::ListenerList<>& PrivacyConsent::Changed() {
    static engine::ListenerList<> changed;
    return changed;
}

}  // namespace starhop
