/*
 * Turns the manager's activation and show requests into static calls on the plug-in's Java class.
 * An exception from such a call is caught here, so the game carries on and the caller gets no sign
 * of the failure. Initialize is the step that makes the provider report itself ready; it reads the
 * advertising id and the secret key back from the manager, which must therefore hold the id before
 * the routine starts.
 */
#include "ads/cross_promotion/in_house_cross_promotion_android.h"

#include <exception>

#include "ads/cross_promotion/in_house_cross_promotion_helper.h"
#include "engine/application.h"
#include "engine/log.h"

namespace starhop {

void InHouseCrossPromotionAndroid::ActiveEngine(const std::string& parmas, const std::string& loggable) {
    // Only `loggable` goes to the log, because `parmas` carries the secret key.
    engine::LogInfo("[CrossPromotion: ] active engine  " + loggable);
    try {
        [[maybe_unused]] const std::int32_t ignored =
            standin::JavaClass(PackageClassName).CallStatic("ActiveEngine", parmas);
    } catch (const std::exception& e) {
        engine::LogError(std::string("[CrossPromotion: ] ") + e.what());
    }
}

void InHouseCrossPromotionAndroid::Call(const char* logLine, const char* method) {
    engine::LogInfo(logLine);
    CallWith(method, {});
}

void InHouseCrossPromotionAndroid::CallWith(const char* method, std::vector<std::string> arguments) {
    try {
        // Building the handle anew looks the class up again, so an undefined class throws here and
        // ends in the log line below.
        javaClass.emplace(PackageClassName);
        standin::JavaBridge::CallStatic(javaClass->className(), method, arguments);
    } catch (const std::exception& e) {
        engine::LogError(std::string("[CrossPromotion: ] ") + e.what());
    }
}

void InHouseCrossPromotionAndroid::SetCurrentBundleId() {
    // The closing ";" is part of this argument; the app name and the version are passed bare.
    CallWith("SetCurrentBundleId", {std::string(engine::Application::identifier()) + ";"});
}

void InHouseCrossPromotionAndroid::SetCurrentAppName() {
    CallWith("SetCurrentAppName", {std::string(engine::Application::productName())});
}

void InHouseCrossPromotionAndroid::SetCurrentVersion() {
    CallWith("SetCurrentVersion", {std::string(engine::Application::version())});
}

void InHouseCrossPromotionAndroid::ShowInterstitial() {
    Call("[CrossPromotion: ] show intertitial ads ", "ShowIntertitialAds");
}

void InHouseCrossPromotionAndroid::ShowRewardVideo() {
    Call("[CrossPromotion: ] show reward video ads ", "ShowRewardAds");
}

void InHouseCrossPromotionAndroid::ShowBanner() { Call("[CrossPromotion: ] show banner ads ", "ShowBannerAds"); }

engine::Routine InHouseCrossPromotionAndroid::Initialize() {
    engine::LogInfo("[CrossPromotion: ] Init 0 ");
    initialized = false;
    try {
        engine::LogInfo("[CrossPromotion: ] Init ");
        javaClass.emplace(PackageClassName);
        InHouseCrossPromotionHelper& manager = InHouseCrossPromotionHelper::Instance();
        // Both calls share one try block, so if setting the id throws, InitialAds is not called.
        javaClass->CallStatic("SetAdsId", manager.GetAdsId());
        javaClass->CallStatic("InitialAds", manager.GetSecretKey());
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): the provider reports itself ready all the same
    }
    OnEnabled();
    // Set before the wait, so the provider counts as ready at once and not a second later.
    initialized = true;
    co_await engine::WaitForSeconds{1.0F};
}

void InHouseCrossPromotionAndroid::LogEvent(const std::string& eventData) {
    engine::LogInfo("[CrossPromotion: ] callback from Android " + eventData);
    // Texts are compared whole, so at most one of the four branches runs for a message; other
    // texts are just logged.
    if (eventData == "videoads_end") {
        engine::LogInfo("[CrossPromotion: ] engine OnRewardVideoEnded ");
        OnRewardedVideoAdEnded.Raise();
    }
    if (eventData == "videoads_close") {
        engine::LogInfo("[CrossPromotion: ] engine OnRewardVideoClosed ");
        OnRewardVideoClosed.Raise();
    }
    if (eventData == "fullads_end") {
        engine::LogInfo("[CrossPromotion: ] engine OnIntertitialEnd ");
        OnInterstitialEnd.Raise();
    }
    if (eventData == "fullads_close") {
        engine::LogInfo("[CrossPromotion: ] engine OnIntertitialClosed ");
        OnInterstitialClosed.Raise();
    }
}

}  // namespace starhop
