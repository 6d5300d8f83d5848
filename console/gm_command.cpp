/*
 * Supplies the console's built-in commands as small functions that return the text to print.
 * Registration wraps each in a lambda: help reads back the same registry, quality goes to the
 * engine's settings, and the ad commands forward to the current AdHelper. Ad results arrive
 * through the logging callbacks, apart from the returned text.
 */
#include "console/gm_command.h"

#include "ads/ad_helper.h"
#include "ads/ad_services.h"
#include "engine/log.h"
#include "engine/quality_governor.h"
#include "engine/quality_settings.h"

namespace starhop {

// The callbacks capture nothing, so a copy held elsewhere does not depend on this object's
// lifetime.
GMCommand::GMCommand()
    : onWatchedReward([] { engine::LogInfo("GMTool: on watched ad reward"); }),
      onFailedReward([] { engine::LogInfo("GMTool: on failed watch video reward"); }),
      onShowBannerSuccess([] { engine::LogInfo("GMTool: on show banner ads success"); }),
      onShowBannerFail([] { engine::LogInfo("GMTool: on show banner ads fail"); }) {}

// The ad lambdas capture this object and the help lambdas the registry's address. Both must
// therefore stay alive and in place for as long as the commands can run; DeveloperConsole holds
// the two together as members.
void GMCommand::RegisterCommands(console::CommandRegistry& registry) {
    const console::CommandRegistry* commands = &registry;  // the registry owns these commands
    registry.Add("Help", "Display all available command", [commands] { return Help(*commands); });
    // The lambda's parameter type selects the Add overload: a string reference here takes the word
    // as text, while the std::int32_t in Quality below selects the integer one. "help" and "help
    // quality" differ by argument count.
    registry.Add("Help", console::CommandParameter{"command"}, "Display a specific command",
                 [commands](const std::string& command) { return Help(*commands, command); });
    registry.Add(
        "Quality", console::CommandParameter{"value"}, "Change current quality settings.",
        [](std::int32_t value) { return Quality(value); },
        "Params> 0: Fastest, 1: Fast, 2: Simple, 3: Good, 4: Beautiful, 5: Fantastic.");
    registry.Add("CheckQuality", "Get current quality settings.", [] { return CheckQuality(); });
    // The ad commands' descriptions are their names; the details say what they do.
    registry.Add(
        "InitAds", "AdsInitialized", [this] { return InitAds(); },
        "Initialises the ad mediator again with the build settings' ad-network key.");
    registry.Add(
        "AdsFull", "AdsFull", [this] { return AdsFull(); },
        "Asks the ad mediator for a full-screen ad now, without the pacing's timers.");
    registry.Add(
        "AdsReward", "AdsReward", [this] { return AdsReward(); },
        "Asks the ad mediator for a rewarded video; the log says whether it was watched.");
    registry.Add(
        "AdsBanner", "AdsBanner", [this] { return AdsBanner(); },
        "Asks the ad mediator for a banner at the bottom; the log says whether it showed.");
}

std::string GMCommand::Help(const console::CommandRegistry& registry) { return registry.Help(); }

std::string GMCommand::Help(const console::CommandRegistry& registry, const std::string& command) {
    return registry.Help(command);
}

std::string GMCommand::Quality(std::int32_t value) {
    // Fixed for the session: the level no longer follows the device until the player chooses so.
    engine::QualityGovernor::SetChoice(value);
    // The reply reads the level back instead of echoing the argument: if the engine then reports
    // level 2 under the name Simple, the text is "Quality now set to: Simple (2)".
    return "Quality now set to: " + CheckQuality();
}

std::string GMCommand::CheckQuality() {
    return std::string(engine::QualitySettings::CurrentName()) + " (" +
           std::to_string(engine::QualitySettings::GetQualityLevel()) + ")";
}

std::string GMCommand::InitAds() {
    // With no AdHelper instance the call is skipped and the same text comes back, so the text does
    // not show whether the mediator was reached. The other ad commands behave alike.
    if (AdHelper* ads = AdHelper::Instance()) {
        ads->Initialize(AdServices::BuildSettings().ironsrc_android_key, AdServices::Tracker());
    }
    return "Call Open Ads initialized";
}

std::string GMCommand::AdsFull() {
    // Both callbacks are null, so unlike the reward and banner commands this one logs no outcome
    // of its own.
    if (AdHelper* ads = AdHelper::Instance()) ads->ShowInterstitial(nullptr, nullptr, ClickShowAdsType::IntertitialAds);
    return "Call Open Ads Full";
}

std::string GMCommand::AdsReward() {
    // The callbacks passed here only write to the log; they do not grant the reward themselves.
    if (AdHelper* ads = AdHelper::Instance()) ads->ShowRewardVideo(RewardType::Ruby, onWatchedReward, onFailedReward);
    return "Call Open Ads reward";
}

std::string GMCommand::AdsBanner() {
    if (AdHelper* ads = AdHelper::Instance()) {
        ads->ShowBannerAds(RewardType::Ruby, AdsBannerPosition::BOTTOM, onShowBannerSuccess, onShowBannerFail);
    }
    return "Call Open Ads Banner";
}

}  // namespace starhop
