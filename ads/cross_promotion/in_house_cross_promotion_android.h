#pragma once
// The cross-promotion provider on Android: each operation is a static call on the plug-in's
// Java class.
#include <optional>
#include <string>
#include <vector>

#include "ads/cross_promotion/in_house_cross_promotion_provider.h"
#include "ads/cross_promotion/java_bridge.h"

namespace starhop {

class InHouseCrossPromotionAndroid final : public InHouseCrossPromotionProvider {
public:
    static constexpr const char* NAME = "CrossPromotion";
    static constexpr const char* PackageClassName = "com.velmora.inhouseads2.InHouseAdsPlugin";

    [[nodiscard]] std::string Name() const override { return NAME; }
    void ActiveEngine(const std::string& parmas, const std::string& loggable) override;
    engine::Routine Initialize() override;
    void OnApplicationPaused(bool /*isPaused*/) override {}
    void OnEnabled() override {}
    void ShowInterstitial() override;
    void ShowRewardVideo() override;
    void ShowBanner() override;
    [[nodiscard]] bool IsInterstitialReady() const override { return initialized; }
    [[nodiscard]] bool IsRewardVideoReady() const override { return initialized; }
    // Tell the plug-in about the app (nothing in the game calls these).
    void SetCurrentBundleId();
    void SetCurrentAppName();
    void SetCurrentVersion();
    // The provider's own message entry; nothing routes messages here in this game.
    void LogEvent(const std::string& eventData);

private:
    void Call(const char* logLine, const char* method);
    void CallWith(const char* method, std::vector<std::string> arguments);

    bool initialized = false;
    std::optional<standin::JavaClass> javaClass;
};

}  // namespace starhop
