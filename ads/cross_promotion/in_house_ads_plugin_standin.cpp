/*
 * Imitates the in-house ads plugin by registering its static methods with JavaBridge. Calls follow
 * a fixed order: ActiveEngine, then InitialAds, then the show methods. Each step checks the state
 * left by the one before and answers with event messages plus a return code, 0 for success and -1
 * for failure.
 */
#include "ads/cross_promotion/in_house_ads_plugin_standin.h"

#include <algorithm>
#include <memory>

#include "ads/cross_promotion/in_house_event_callback.h"
#include "ads/cross_promotion/java_bridge.h"

namespace starhop::standin {

namespace {

// Progress of one installed plugin, shared by the methods below.
struct PluginState {
    bool activated = false;
    bool initialised = false;
    std::string adsId;
};

void Send(const std::string& text) { JavaBridge::SendMessage(kCrossPromotionReceiver, text); }

}  // namespace

void InstallInHouseAdsPlugin() {
    // The lambdas share ownership, so the state outlives this function. Installing again creates a
    // new state that is neither activated nor initialised.
    auto state = std::make_shared<PluginState>();
    std::map<std::string, JavaBridge::StaticMethod> methods;
    methods["ActiveEngine"] = [state](const std::vector<std::string>& args) {
        // Twelve fields each closed by ';', then two empty ones.
        const bool wellFormed =
            args.size() == 1 && std::count(args[0].begin(), args[0].end(), ';') == 14 && args[0].ends_with(";;;");
        // A malformed call also takes back an earlier activation, though it leaves initialised as
        // it is.
        state->activated = wellFormed;
        if (!wellFormed) Send(std::string(InHouseEventCallback::Cpro_error) + ": bad activation parameters");
        return wellFormed ? 0 : -1;
    };
    methods["SetAdsId"] = [state](const std::vector<std::string>& args) {
        state->adsId = args.empty() ? std::string() : args[0];
        return 0;
    };
    // Needs a successful activation and a non-empty first argument. On success it reports the
    // engine first and then both ad formats.
    methods["InitialAds"] = [state](const std::vector<std::string>& args) {
        if (!state->activated || args.empty() || args[0].empty()) {
            Send(InHouseEventCallback::Cpro_init_fail);
            return -1;
        }
        state->initialised = true;
        Send(InHouseEventCallback::Cpro_loaded);
        Send(InHouseEventCallback::fullads_init);
        Send(InHouseEventCallback::videoads_init);
        return 0;
    };
    methods["ShowIntertitialAds"] = [state](const std::vector<std::string>&) {
        if (!state->initialised) {
            Send(std::string(InHouseEventCallback::fullads_error) + ": not initialised");
            return -1;
        }
        // The whole life of the ad passes within this call: show and close are sent before it
        // returns, with no waiting.
        Send(InHouseEventCallback::fullads_show);
        Send(InHouseEventCallback::fullads_close);
        return 0;
    };
    methods["ShowRewardAds"] = [state](const std::vector<std::string>&) {
        if (!state->initialised) {
            Send(std::string(InHouseEventCallback::videoads_error) + ": not initialised");
            return -1;
        }
        Send(InHouseEventCallback::videoads_show);
        // The end of the video is reported before the close, so a receiver learns that it was
        // watched before the ad goes away.
        Send(InHouseEventCallback::videoads_end);
        Send(InHouseEventCallback::videoads_close);
        return 0;
    };
    methods["ShowBannerAds"] = [state](const std::vector<std::string>&) {
        // A banner shown too early reports the general error without a detail text, unlike the
        // other two formats.
        Send(state->initialised ? InHouseEventCallback::bannerads_show : InHouseEventCallback::Cpro_error);
        return state->initialised ? 0 : -1;
    };
    // These setters are accepted and ignored, so callers that use them get a success code.
    for (const char* name : {"SetCurrentBundleId", "SetCurrentAppName", "SetCurrentVersion", "ActiveLog"}) {
        methods[name] = [](const std::vector<std::string>&) { return 0; };
    }
    JavaBridge::DefineClass(kInHouseAdsPluginClass, std::move(methods));
}

}  // namespace starhop::standin
