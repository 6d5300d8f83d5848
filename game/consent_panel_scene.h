#pragma once
// The privacy panel's widget tree (see screens/consent_panel.h), laid out from
// assets/screens/consent.json as the last child of `parent`, so it lies over the screen; hidden.
#include <string>

#include "engine/game_object.h"
#include "screens/consent_panel.h"

namespace starhop {

inline constexpr const char* kConsentLayoutAsset = "screens/consent.json";

ConsentPanel& BuildConsentPanel(engine::GameObject& parent, std::string policyURL);

}  // namespace starhop
