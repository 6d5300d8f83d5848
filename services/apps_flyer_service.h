#pragma once
// Starts the install-attribution service and opens its analytics back-end.
#include "engine/component.h"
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
    static inline LiveInstance<AppsFlyerService> instance_;
};

}  // namespace starhop
