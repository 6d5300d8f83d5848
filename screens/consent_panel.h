#pragma once
// The privacy panel: asks whether analytics may be collected and whether ads may be personalised.
// Both switches start off until the player chooses; "Accept all" and "Reject all" answer at once,
// the switches and "Save my choices" answer one purpose at a time, and the policy button opens
// the privacy policy. The panel is this component's object; it lies over everything while open.
#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"

namespace starhop {

class ConsentPanel : public engine::Component {
public:
    static constexpr const char* kOn = "ON";
    static constexpr const char* kOff = "OFF";

    engine::Handle<engine::Image> analyticsSwitch;
    engine::Handle<engine::Text> analyticsCaption;
    engine::Handle<engine::Image> adsSwitch;
    engine::Handle<engine::Text> adsCaption;
    std::string policyURL;
    // Called after the player answered (any of the three ways).
    std::function<void()> onChosen;

    // Shows the choice in force (both off before the first).
    void Open();
    void Close();
    [[nodiscard]] bool isOpen() const;
    // What the switches show now.
    [[nodiscard]] bool analyticsOn() const { return analytics_; }
    [[nodiscard]] bool adsOn() const { return personalisedAds_; }

    void btnAcceptAllClick();
    void btnRejectAllClick();
    void btnSaveClick();
    void btnAnalyticsClick();
    void btnAdsClick();
    void btnPolicyClick();

private:
    void Choose(bool analytics, bool personalisedAds);
    void ShowSwitches();

    bool analytics_ = false;
    bool personalisedAds_ = false;
};

}  // namespace starhop
