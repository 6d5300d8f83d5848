#pragma once
// Starts the install-attribution service and opens its analytics back-end. The service reports
// the install and every launch, so it starts only once the player has allowed analytics; asked
// before that, it waits for the choice.
#include "engine/component.h"
#include "engine/listener_list.h"
#include "services/live_instance.h"

namespace starhop {

class AppsFlyerService : public engine::Component {
public:
    // The live one; none (with an error line) before one exists.
    [[nodiscard]] static AppsFlyerService* Instance();

    void Init();

    void Awake() override;
    void OnDestroy() override;

private:
    void OnConsentChanged();

    static inline LiveInstance<AppsFlyerService> instance_;
    bool waitingForConsent_ = false;
    engine::ListenerId consentHandler_ = 0;
};

}  // namespace starhop
