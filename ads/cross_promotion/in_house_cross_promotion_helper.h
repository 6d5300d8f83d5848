#pragma once
// The cross-promotion manager: creates its providers, activates the plug-in with a parameter
// string describing the app and the device, shows promotions and turns the plug-in's text
// messages into completion callbacks. The secret keys are settings: set on the component, or
// read from the settings store entries below when left empty; they are never logged.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ads/ad_event.h"
#include "ads/cross_promotion/in_house_cross_promotion_provider.h"
#include "services/singletons.h"

namespace starhop {

struct ActivationFields {
    std::string advertisingId;
    std::string identifier;
    std::string version;
    std::string productName;
    std::string secretKey;
    bool isShowLog = true;
    std::string deviceModel;
    std::string deviceName;
    std::string deviceType;
    std::string operatingSystem;
    std::string systemLanguage;
    std::string localIp;
};

class InHouseCrossPromotionHelper : public ComponentSingleton<InHouseCrossPromotionHelper> {
public:
    static constexpr const char* kAndroidSecretKeySetting = "cpro_android_secret_key";
    static constexpr const char* kIosSecretKeySetting = "cpro_ios_secret_key";

    // Editor-set.
    bool isShowLog = true;
    std::string iosSecretKey;
    std::string androidSecretKey;
    std::vector<std::string> adsProviders{"Crosspromotion"};

    AdEvent OnIntertitialInitEvent;
    AdEvent OnRewardVideoInitEvent;
    std::function<void(bool)> OnIntertitialClosedEvent;
    std::function<void(bool)> OnRewardVideoClosedEvent;
    std::function<void(bool)> OnBannerClosedEvent;
    AdEvent OnIntertitialEndEvent;
    AdEvent OnRewardVideoEndedEvent;
    AdEvent OnBannerEndedEvent;

    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

    void Initialize();
    void ShowIntertitialAds(std::function<void(bool)> onComplete);
    void ShowRewardVideoAds(std::function<void(bool)> onComplete);
    void ShowRewardBannerAds(std::function<void(bool)> onComplete);
    // A message from the plug-in.
    void LogEvent(const std::string& eventData);

    [[nodiscard]] const std::string& GetAdsId() const { return advertisingId; }
    [[nodiscard]] std::string GetSecretKey() const;
    [[nodiscard]] InHouseCrossPromotionProvider* GetAdsProvider(const std::string& name) const;
    [[nodiscard]] bool IsAdsProviderInitialized(const std::string& adsProviderName) const;
    [[nodiscard]] bool IsActivated() const { return activated; }

    // Twelve fields each closed by ";", then two more ";".
    [[nodiscard]] static std::string BuildActivationParams(const ActivationFields& fields);
    // The same fields without the secret key, for log lines. Built from the fields, not by
    // cutting the joined text, since any field may itself hold a ";".
    [[nodiscard]] static std::string LoggableActivationParams(const ActivationFields& fields);
    // This device's fields; throws std::runtime_error when the device has no IPv4 address.
    [[nodiscard]] ActivationFields CollectActivationFields() const;
    // The system language's English name ("English", "French", ...; "Unknown" when not known).
    [[nodiscard]] static std::string SystemLanguageName();

private:
    void ActiveCPro();
    void ActiveEventAction();
    engine::Routine RequestAdvertisingId();
    void OnAdvertisingId(const std::string& identifier);
    static void Complete(std::function<void(bool)>& callback, bool value);

    // The providers' notifications, one handler per slot; the ten without a use do nothing.
    void OnInitIntertitialAds();
    void OnInterstitialRequest() {}
    void OnInterstitialRequestFailed() {}
    void OnInterstitialRequestSuccess() {}
    void OnInterstitialShowSuccess() {}
    void OnInterstitialClosed();
    void OnInterstitialEnd();
    void OnInterstitialClicked() {}
    void OnInitRewardAds();
    void OnRewardVideoRequest() {}
    void OnRewardVideoShowSuccess() {}
    void OnRewardVideoClosed();
    void OnRewardedVideoAdsRequestSuccess() {}
    void OnRewardedVideoAdEnded();
    void OnRewardedVideoAdRequestFailed() {}
    void OnRewardedVideoAdClicked() {}

    bool initialized = false;
    bool activated = false;
    std::string advertisingId;
    std::map<std::string, std::unique_ptr<InHouseCrossPromotionProvider>> adsProvidersMap;
    std::vector<InHouseCrossPromotionProvider*> interstitialProviders;
};

}  // namespace starhop
