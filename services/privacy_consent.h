#pragma once
// The player's privacy choices: whether analytics may be collected and whether ads may be
// personalised. Until the player has chosen, both are off: no analytics event leaves the game and
// every ad request is non-personalised. The choice is stored with the moment it was made (UTC,
// ISO 8601) and can be changed at any time; whoever passes it on to a back-end listens to
// Changed().
#include <string>

#include "engine/listener_list.h"

namespace starhop {

class PrivacyConsent {
public:
    static constexpr const char* kAnalyticsKey = "consentAnalytics";
    static constexpr const char* kAdsKey = "consentPersonalisedAds";
    static constexpr const char* kTimeKey = "consentTime";

    // The player has answered the consent panel at least once.
    [[nodiscard]] static bool Chosen();
    [[nodiscard]] static bool AnalyticsAllowed();
    [[nodiscard]] static bool PersonalisedAdsAllowed();
    // When the choice in force was made; empty before the first.
    [[nodiscard]] static std::string ChosenAt();

    // Stores the choice with the current time and tells the listeners.
    static void Record(bool analytics, bool personalisedAds);
    // Raised after every Record(), on the main thread.
    [[nodiscard]] static engine::ListenerList<>& Changed();
};

}  // namespace starhop
