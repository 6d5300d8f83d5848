#pragma once
// A stand-in for the cross-promotion plug-in on the Java side. Activation takes the parameter
// string (its fields are checked), initialisation needs activation and a secret key, and each
// show answers with the messages a completed ad sends; failures answer with the error texts.
#include <string>

namespace starhop::standin {

inline constexpr const char* kInHouseAdsPluginClass = "com.velmora.inhouseads2.InHouseAdsPlugin";
// The receiver its messages are addressed to: the cross-promotion manager.
inline constexpr const char* kCrossPromotionReceiver = "InHouseCrossPromotionHelper";

// Defines the plug-in's class on the bridge (again: starts over unactivated).
void InstallInHouseAdsPlugin();

}  // namespace starhop::standin
