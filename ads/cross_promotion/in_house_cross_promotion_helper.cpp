/*
 * Runs cross-promotion from start-up to the completion callback. Initialize creates the providers,
 * then waits a frame for the advertising id; once a non-empty id arrives, the first provider is
 * activated with the joined device fields, the notification slots are connected and each
 * provider's own routine starts. A show request stores its callback and goes to the first
 * provider. The answer comes back either as a text message collected in Update or as a provider
 * event, and both routes end in Complete, which calls the stored callback and empties its slot.
 */
#include "ads/cross_promotion/in_house_cross_promotion_helper.h"

#include <cstdlib>
#include <exception>

#include "ads/cross_promotion/in_house_ads_plugin_standin.h"
#include "ads/cross_promotion/in_house_cross_promotion_android.h"
#include "ads/cross_promotion/ip_manager.h"
#include "ads/cross_promotion/java_bridge.h"
#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/player_prefs.h"
#include "engine/system_info.h"

namespace starhop {

void InHouseCrossPromotionHelper::Start() { engine::DontDestroyOnLoad(gameObject()); }

void InHouseCrossPromotionHelper::Update() {
    // Taking the messages removes them from the bridge, so each is handled once. One sent while
    // this loop runs, for instance from a completion callback, waits for the next Update.
    for (const std::string& message : standin::JavaBridge::TakeMessages(standin::kCrossPromotionReceiver))
        LogEvent(message);
}

void InHouseCrossPromotionHelper::OnApplicationPause(bool paused) {
    for (auto& [name, provider] : adsProvidersMap) provider->OnApplicationPaused(paused);
}

std::string InHouseCrossPromotionHelper::GetSecretKey() const {
    const bool ios = false;  // this game ships for Android and the desktop
    const std::string& field = ios ? iosSecretKey : androidSecretKey;
    if (!field.empty()) return field;
    return engine::PlayerPrefs::GetString(ios ? kIosSecretKeySetting : kAndroidSecretKeySetting);
}

InHouseCrossPromotionProvider* InHouseCrossPromotionHelper::GetAdsProvider(const std::string& name) const {
    const auto found = adsProvidersMap.find(name);
    return found == adsProvidersMap.end() ? nullptr : found->second.get();
}

bool InHouseCrossPromotionHelper::IsAdsProviderInitialized(const std::string& adsProviderName) const {
    // The name is the key from `adsProviders`, such as "Crosspromotion", not the text the
    // provider's Name() returns. An unknown name counts as not initialized.
    const InHouseCrossPromotionProvider* provider = GetAdsProvider(adsProviderName);
    return provider != nullptr && provider->IsInterstitialReady();
}

namespace {

// Joins the fields in a fixed order: four app fields, the optional key, the log flag, then six
// device fields. Both public variants go through here, so their order cannot drift apart.
std::string JoinActivationFields(const ActivationFields& f, bool withSecretKey) {
    std::string params;
    for (const std::string* field : {&f.advertisingId, &f.identifier, &f.version, &f.productName}) {
        params += *field + ";";
    }
    // The key is left out together with its separator, so the loggable text has eleven fields
    // instead of twelve and the later ones move up one place.
    if (withSecretKey) params += f.secretKey + ";";
    params += std::string(f.isShowLog ? "True" : "False") + ";";
    for (const std::string* field :
         {&f.deviceModel, &f.deviceName, &f.deviceType, &f.operatingSystem, &f.systemLanguage, &f.localIp}) {
        params += *field + ";";
    }
    // The last field has already added its own ";", so the text ends in three. With the key that
    // makes 12 + 2 = 14 separators, provided no field contains one.
    return params + ";;";
}

}  // namespace

std::string InHouseCrossPromotionHelper::BuildActivationParams(const ActivationFields& f) {
    return JoinActivationFields(f, true);
}

std::string InHouseCrossPromotionHelper::LoggableActivationParams(const ActivationFields& f) {
    return JoinActivationFields(f, false);
}

std::string InHouseCrossPromotionHelper::SystemLanguageName() {
    const char* value = nullptr;
    // Follows the POSIX order of precedence for locale variables. An empty variable counts as
    // unset and the next one is tried.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        value = std::getenv(name);
        if (value != nullptr && *value != '\0') break;
    }
    if (value == nullptr) return "Unknown";
    // The first two characters are the language code: "fr_FR.UTF-8" gives "fr" and so "French",
    // while "C" is not in the table and gives "Unknown".
    const std::string code = std::string(value).substr(0, 2);
    static const std::map<std::string, std::string> names = {
        {"en", "English"},    {"fr", "French"},  {"de", "German"},     {"es", "Spanish"}, {"it", "Italian"},
        {"pt", "Portuguese"}, {"ru", "Russian"}, {"ja", "Japanese"},   {"ko", "Korean"},  {"zh", "Chinese"},
        {"vi", "Vietnamese"}, {"th", "Thai"},    {"id", "Indonesian"}, {"tr", "Turkish"}, {"nl", "Dutch"},
        {"pl", "Polish"},     {"ar", "Arabic"},  {"hi", "Hindi"}};
    const auto found = names.find(code);
    return found == names.end() ? "Unknown" : found->second;
}

ActivationFields InHouseCrossPromotionHelper::CollectActivationFields() const {
    ActivationFields f;
    f.advertisingId = advertisingId;
    f.identifier = std::string(engine::Application::identifier());
    f.version = std::string(engine::Application::version());
    f.productName = std::string(engine::Application::productName());
    f.secretKey = GetSecretKey();
    f.isShowLog = isShowLog;
    f.deviceModel = engine::SystemInfo::deviceModel();
    f.deviceName = engine::SystemInfo::deviceName();
    f.deviceType = engine::SystemInfo::deviceType();
    f.operatingSystem = engine::SystemInfo::operatingSystem();
    f.systemLanguage = SystemLanguageName();
    f.localIp = IPManager::GetLocalIPAddress();
    return f;
}

void InHouseCrossPromotionHelper::Initialize() {
    // The providers must exist before the id arrives, since OnAdvertisingId activates the first
    // entry of `interstitialProviders`.
    ActiveCPro();
    StartRoutine(RequestAdvertisingId());
}

// The platform answers asynchronously; the stand-in answers on the next frame.
engine::Routine InHouseCrossPromotionHelper::RequestAdvertisingId() {
    co_await engine::NextFrame{};
    OnAdvertisingId(standin::JavaBridge::AdvertisingIdentifier());
}

void InHouseCrossPromotionHelper::OnAdvertisingId(const std::string& identifier) {
    // Stored before anything else, because CollectActivationFields reads the member and the
    // provider's Initialize later fetches it through GetAdsId.
    advertisingId = identifier;
    // Without an id nothing is activated: `activated` stays false, and neither the slots are
    // connected nor the provider routines started.
    if (advertisingId.empty()) return;
    ActivationFields fields;
    try {
        fields = CollectActivationFields();
    } catch (const std::exception& e) {
        engine::LogError(std::string("[CrossPromotion: ] ") + e.what());
        // Leaves before activation as well, for example when the device has no IPv4 address.
        return;
    }
    const std::string loggable = LoggableActivationParams(fields);
    engine::LogInfo("[CrossPromotion: ] params 2 " + loggable);
    // Activation has to come before ActiveEventAction below, which starts the provider's
    // Initialize and with it the plug-in's InitialAds call.
    if (!interstitialProviders.empty()) interstitialProviders[0]->ActiveEngine(BuildActivationParams(fields), loggable);
    activated = true;
    ActiveEventAction();
}

void InHouseCrossPromotionHelper::ActiveCPro() {
    if (initialized) return;
    initialized = true;
    if (!adsProvidersMap.empty()) return;
    // Installing over an existing class would start the plug-in over unactivated, so a class
    // already on the bridge is kept.
    if (!standin::JavaBridge::HasClass(standin::kInHouseAdsPluginClass)) standin::InstallInHouseAdsPlugin();
    for (const std::string& name : adsProviders) {
        if (name == "Crosspromotion") {
            // The map owns the provider; `interstitialProviders` holds plain pointers into it, so
            // an entry must not be removed from the map while that list is in use.
            adsProvidersMap.emplace(name, std::make_unique<InHouseCrossPromotionAndroid>());
            break;
        }
    }
    // Keeps the order of `adsProviders` and skips names without a provider. With {"Other",
    // "Crosspromotion"} the list holds one pointer, and that provider serves the shows as entry 0.
    for (const std::string& name : adsProviders) {
        if (InHouseCrossPromotionProvider* provider = GetAdsProvider(name)) interstitialProviders.push_back(provider);
    }
}

void InHouseCrossPromotionHelper::ActiveEventAction() {
    for (auto& [name, provider] : adsProvidersMap) {
        InHouseCrossPromotionProvider& p = *provider;
        // The handlers capture `this`, which works because the providers holding them are owned by
        // this manager.
        p.OnInitIntertitialAds += [this] { OnInitIntertitialAds(); };
        p.OnInterstitialRequest += [this] { OnInterstitialRequest(); };
        p.OnInterstitialRequestFailed += [this] { OnInterstitialRequestFailed(); };
        p.OnInterstitialRequestSuccess += [this] { OnInterstitialRequestSuccess(); };
        p.OnInterstitialShowSuccess += [this] { OnInterstitialShowSuccess(); };
        p.OnInterstitialClosed += [this] { OnInterstitialClosed(); };
        p.OnInterstitialEnd += [this] { OnInterstitialEnd(); };
        p.OnInterstitialClicked += [this] { OnInterstitialClicked(); };
        p.OnInitRewardAds += [this] { OnInitRewardAds(); };
        p.OnRewardVideoRequest += [this] { OnRewardVideoRequest(); };
        p.OnRewardVideoShowSuccess += [this] { OnRewardVideoShowSuccess(); };
        p.OnRewardVideoClosed += [this] { OnRewardVideoClosed(); };
        p.OnRewardedVideoAdsRequestSuccess += [this] { OnRewardedVideoAdsRequestSuccess(); };
        p.OnRewardedVideoAdEnded += [this] { OnRewardedVideoAdEnded(); };
        p.OnRewardedVideoAdRequestFailed += [this] { OnRewardedVideoAdRequestFailed(); };
        p.OnRewardedVideoAdClicked += [this] { OnRewardedVideoAdClicked(); };
        // Started after the slots are connected, so an event raised during initialisation finds
        // its handler.
        StartRoutine(p.Initialize());
    }
}

void InHouseCrossPromotionHelper::OnInitIntertitialAds() { OnIntertitialInitEvent.Raise(); }
void InHouseCrossPromotionHelper::OnInterstitialClosed() { Complete(OnIntertitialClosedEvent, true); }
void InHouseCrossPromotionHelper::OnInterstitialEnd() { Complete(OnIntertitialClosedEvent, true); }
void InHouseCrossPromotionHelper::OnInitRewardAds() { OnRewardVideoInitEvent.Raise(); }
void InHouseCrossPromotionHelper::OnRewardVideoClosed() { Complete(OnRewardVideoClosedEvent, true); }
void InHouseCrossPromotionHelper::OnRewardedVideoAdEnded() { Complete(OnRewardVideoClosedEvent, true); }

// Both the end and the close notification lead here. With "videoads_end" followed by
// "videoads_close", the first calls the callback and empties the slot, and the second returns at
// the check unless a new request has filled it meanwhile.
void InHouseCrossPromotionHelper::Complete(std::function<void(bool)>& callback, bool value) {
    if (!callback) return;
    // Taken first, so a request made from inside the callback keeps its own callback.
    std::function<void(bool)> taken = std::move(callback);
    // A moved-from std::function has an unspecified value, so the slot is emptied explicitly.
    // Doing it after the call would wipe a callback stored by a request made inside it.
    callback = nullptr;
    taken(value);
}

void InHouseCrossPromotionHelper::ShowIntertitialAds(std::function<void(bool)> onComplete) {
    // Stored before the provider is asked, so a closing event raised during the call already finds
    // it. A callback still pending from an earlier request is replaced without being called.
    OnIntertitialClosedEvent = std::move(onComplete);
    if (!interstitialProviders.empty()) interstitialProviders[0]->ShowInterstitial();
}

void InHouseCrossPromotionHelper::ShowRewardVideoAds(std::function<void(bool)> onComplete) {
    OnRewardVideoClosedEvent = std::move(onComplete);
    if (!interstitialProviders.empty()) interstitialProviders[0]->ShowRewardVideo();
}

void InHouseCrossPromotionHelper::ShowRewardBannerAds(std::function<void(bool)> onComplete) {
    OnBannerClosedEvent = std::move(onComplete);
    if (!interstitialProviders.empty()) interstitialProviders[0]->ShowBanner();
}

void InHouseCrossPromotionHelper::LogEvent(const std::string& eventData) {
    if (eventData == "videoads_init") OnRewardVideoInitEvent.Raise();
    if (eventData == "videoads_end" || eventData == "videoads_close") Complete(OnRewardVideoClosedEvent, true);
    // Errors are matched anywhere in the text, so "videoads_error" with further detail around it
    // still counts. With no callback pending the error is neither logged nor reported.
    if (eventData.find("videoads_error") != std::string::npos && OnRewardVideoClosedEvent) {
        engine::LogError("ad request failed to load: " + eventData);
        Complete(OnRewardVideoClosedEvent, false);
    }
    if (eventData == "fullads_init") OnIntertitialInitEvent.Raise();
    if (eventData == "fullads_end" || eventData == "fullads_close") Complete(OnIntertitialClosedEvent, true);
    if (eventData.find("fullads_error") != std::string::npos && OnIntertitialClosedEvent) {
        engine::LogError("ad request failed to load: " + eventData);
        Complete(OnIntertitialClosedEvent, false);
    }
}

}  // namespace starhop
