#include "ads/standin/ad_network_config.h"

#include <cmath>

#include "engine/json_reader.h"
#include "engine/log.h"
#include "engine/text_assets.h"

namespace starhop::standin {

STARHOP_JSON_RECORD(AdNetworkFailure, code, description)
STARHOP_JSON_RECORD(AvailabilityChange, at, available)
STARHOP_JSON_RECORD(AdKindConfig, fillRate, loadLatency, openLatency, showLength, showFailRate, failures, availability,
                    rewardBeforeClose, closeButton, closeButtonTimeout, rewardAmount, rewardName, placementName)
STARHOP_JSON_RECORD(AdNetworkConfig, seed, advertiserId, pluginVersion, failInitialization, interstitial, rewardedVideo,
                    banner)

namespace {

constexpr std::string_view kDefaultConfig = "ads/ad_network_standin.json";

// The text is already parsed when a value is judged, so line and column are passed as 0 and the
// key has to locate the fault.
void Require(bool ok, std::string_view source, const std::string& key, const std::string& message) {
    if (!ok) throw engine::JsonError(std::string(source), 0, 0, key, message);
}

// Seconds beyond a day are a typing error, not a test scenario.
void CheckSeconds(double value, std::string_view source, const std::string& key) {
    Require(std::isfinite(value) && value >= 0 && value <= 86400, source, key, "must be between 0 and 86400 seconds");
}

// NaN and the infinities fail isfinite. Both ends are allowed: 1.0 passes, 1.01 throws.
void CheckRate(double value, std::string_view source, const std::string& key) {
    Require(std::isfinite(value) && value >= 0 && value <= 1, source, key, "must be between 0 and 1");
}

void Check(const AdKindConfig& kind, std::string_view source, const std::string& name) {
    CheckRate(kind.fillRate, source, name + ".fillRate");
    CheckRate(kind.showFailRate, source, name + ".showFailRate");
    CheckSeconds(kind.loadLatency, source, name + ".loadLatency");
    CheckSeconds(kind.openLatency, source, name + ".openLatency");
    CheckSeconds(kind.showLength, source, name + ".showLength");
    CheckSeconds(kind.closeButtonTimeout, source, name + ".closeButtonTimeout");
    Require(kind.rewardAmount >= 0, source, name + ".rewardAmount", "must not be negative");
    for (std::size_t i = 0; i < kind.availability.size(); ++i) {
        // The index makes the key exact: a negative time in the second entry is reported as
        // "rewardedVideo.availability[1].at". The entries need not be in time order.
        CheckSeconds(kind.availability[i].at, source, name + ".availability[" + std::to_string(i) + "].at");
    }
}

}  // namespace

AdNetworkConfig ReadAdNetworkConfig(std::string_view text, std::string_view source) {
    AdNetworkConfig config = engine::ReadJsonRecord<AdNetworkConfig>(text, source);
    Check(config.interstitial, source, "interstitial");
    Check(config.rewardedVideo, source, "rewardedVideo");
    Check(config.banner, source, "banner");
    return config;
}

AdNetworkConfig LoadDefaultAdNetworkConfig() {
    std::string error;
    const auto asset = engine::LoadTextAsset(kDefaultConfig, &error);
    if (!asset) {
        engine::LogError("Ad network stand-in: " + error + "; using the built-in defaults");
        return {};
    }
    // One bad value discards the whole file, because the exception leaves before a config is
    // returned. Only JsonError is handled here; another exception type would reach the caller.
    try {
        return ReadAdNetworkConfig(asset->text, asset->name);
    } catch (const engine::JsonError& e) {
        engine::LogError(std::string("Ad network stand-in: ") + e.what() + "; using the built-in defaults");
        return {};
    }
}

}  // namespace starhop::standin
