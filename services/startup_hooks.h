#pragma once
// What start-up hands to libraries it must not depend on: the ad mediator's initialiser and the
// developer console's visibility. The game's scene setup registers them; start-up calls them.
#include <functional>
#include <string>

namespace starhop {

class UserPropertiesTracker;

class StartupHooks {
public:
    // Initialises the ad mediator with the ad-network key and the user-property tracker (may be none).
    using AdMediatorInitializer = std::function<void(const std::string& keyIronsource, UserPropertiesTracker* tracker)>;
    using ConsoleVisibility = std::function<void(bool show)>;

    static void RegisterAdMediatorInitializer(AdMediatorInitializer initializer) {
        adMediator_ = std::move(initializer);
    }
    static void RegisterConsoleVisibility(ConsoleVisibility visibility) { console_ = std::move(visibility); }
    static void Clear() {
        adMediator_ = nullptr;
        console_ = nullptr;
    }

    [[nodiscard]] static const AdMediatorInitializer& adMediator() { return adMediator_; }
    [[nodiscard]] static const ConsoleVisibility& console() { return console_; }

private:
    static inline AdMediatorInitializer adMediator_;
    static inline ConsoleVisibility console_;
};

}  // namespace starhop
