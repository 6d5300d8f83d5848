#pragma once
// The game's developer commands: help, graphics quality, and driving the ad mediator directly
// so that ads can be initialised and shown on demand. Each returned text only confirms that the
// request was made.
#include <cstdint>
#include <functional>
#include <string>

#include "console/command_registry.h"

namespace starhop {

class GMCommand final : public console::CommandProvider {
public:
    GMCommand();

    void RegisterCommands(console::CommandRegistry& registry) override;

    [[nodiscard]] static std::string Help(const console::CommandRegistry& registry);
    [[nodiscard]] static std::string Help(const console::CommandRegistry& registry, const std::string& command);
    static std::string Quality(std::int32_t value);
    [[nodiscard]] static std::string CheckQuality();
    std::string InitAds();
    std::string AdsFull();
    std::string AdsReward();
    std::string AdsBanner();

private:
    // Made once, reused by every later call.
    std::function<void()> onWatchedReward;
    std::function<void()> onFailedReward;
    std::function<void()> onShowBannerSuccess;
    std::function<void()> onShowBannerFail;
};

}  // namespace starhop
