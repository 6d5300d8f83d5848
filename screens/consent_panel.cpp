/*
 * Collects the two privacy choices and records them together. Open copies the choice in force into
 * a draft, the switches flip only that draft, and the three answering buttons all end in Choose.
 * Closing the panel without an answer records nothing.
 */
#include "screens/consent_panel.h"

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "services/privacy_consent.h"

namespace starhop {

namespace {
void ShowSwitch(engine::Image* picture, engine::Text* caption, bool on) {
    if (picture != nullptr) picture->sprite = on ? "button_go" : "button_secondary";
    if (caption != nullptr) {
        caption->text = on ? ConsentPanel::kOn : ConsentPanel::kOff;
        caption->color = on ? engine::Color{0.06F, 0.24F, 0.14F, 1} : engine::Color::white();
    }
}
}  // namespace

// Reading the stored choice again drops any flips left unsaved from an earlier opening.
void ConsentPanel::Open() {
    analytics_ = PrivacyConsent::AnalyticsAllowed();
    personalisedAds_ = PrivacyConsent::PersonalisedAdsAllowed();
    ShowSwitches();
    gameObject().SetActive(true);
}

void ConsentPanel::Close() { gameObject().SetActive(false); }

bool ConsentPanel::isOpen() const { return gameObject().activeInHierarchy(); }

void ConsentPanel::ShowSwitches() {
    ShowSwitch(analyticsSwitch.Get(), analyticsCaption.Get(), analytics_);
    ShowSwitch(adsSwitch.Get(), adsCaption.Get(), personalisedAds_);
}

void ConsentPanel::Choose(bool analytics, bool personalisedAds) {
    analytics_ = analytics;
    personalisedAds_ = personalisedAds;
    ShowSwitches();
    PrivacyConsent::Record(analytics, personalisedAds);
    Close();
    // Called last, so the listener finds the answer recorded and the panel closed. It may be left
    // unset.
    if (onChosen) onChosen();
}

void ConsentPanel::btnAcceptAllClick() { Choose(true, true); }
void ConsentPanel::btnRejectAllClick() { Choose(false, false); }
void ConsentPanel::btnSaveClick() { Choose(analytics_, personalisedAds_); }

void ConsentPanel::btnAnalyticsClick() {
    analytics_ = !analytics_;
    ShowSwitches();
}

void ConsentPanel::btnAdsClick() {
    personalisedAds_ = !personalisedAds_;
    ShowSwitches();
}

void ConsentPanel::btnPolicyClick() {
    // A page that cannot be opened is only logged; the panel stays open with its draft unchanged.
    if (!engine::Application::OpenURL(policyURL)) engine::LogWarning("privacy policy: cannot open " + policyURL);
}

}  // namespace starhop
