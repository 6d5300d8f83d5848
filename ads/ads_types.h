/*
 * Defines small value types that callers, the mediator and the providers pass along with an ad
 * request; they hold no shared state.
 */
#pragma once
// The records and enumerations that travel with ad requests.
#include <cstdint>
#include <string>
#include <string_view>

namespace starhop {

// Starts at 1, so a zero value is neither edge.
enum class AdsBannerPosition : std::int32_t { TOP = 1, BOTTOM = 2 };

enum class RewardType : std::int32_t { Ruby = 0, Energy = 1, Continue = 2, MultiplyRewards = 3, Custom = 4 };

enum class ClickShowAdsType : std::int32_t { IntertitialAds = 0, RewardVideoAds = 1, NoRewardCallIntertitial = 2 };

enum class PositionType : std::int32_t { Top = 0, Bottom = 1, Left = 2, Right = 3 };

// Analytics texts; empty for values outside the enumeration.
[[nodiscard]] std::string_view RewardTypeText(RewardType type);
// Like RewardTypeText, returns a view of a string literal, which stays valid for the whole run.
[[nodiscard]] std::string_view ClickShowAdsTypeText(ClickShowAdsType type);

// Describes a banner either by pixels or by name. A default-made size is 0 by 0 with an empty
// description.
class AdsBannerSize {
public:
    AdsBannerSize() = default;
    AdsBannerSize(std::int32_t width, std::int32_t height) : width_(width), height_(height), description_("CUSTOM") {}
    // Explicit, so a plain string does not turn into a size by accident.
    explicit AdsBannerSize(std::string description) : description_(std::move(description)) {}

    [[nodiscard]] const std::string& Description() const { return description_; }
    [[nodiscard]] std::int32_t Width() const { return width_; }
    [[nodiscard]] std::int32_t Height() const { return height_; }

    static const AdsBannerSize BANNER;
    static const AdsBannerSize LARGE;
    static const AdsBannerSize RECTANGLE;
    static const AdsBannerSize SMART;

private:
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::string description_;
};

}  // namespace starhop
