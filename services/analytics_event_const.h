/*
 * Fixes event names at compile time as views over string literals, so using one allocates nothing
 * and the view stays valid for the whole run.
 */
#pragma once
// Names of the analytics events, gameplay and ads alike.
#include <string_view>

namespace starhop {

// Only the text on the right can reach a back-end: renaming a member leaves reports as they were,
// while changing its text makes a different event. Each text uses only lower-case letters and
// underscores, so ValidateFirebaseName, which replaces spaces and hyphens, returns it unchanged.
// Keep new names free of both, or the cloud service gets another spelling than the one written
// here.
struct AnalyticsEventConst {
    static constexpr std::string_view song_start = "song_start";
    static constexpr std::string_view song_end = "song_end";
    static constexpr std::string_view song_result = "song_result";
    static constexpr std::string_view song_fail = "song_fail";
    static constexpr std::string_view tutorial = "tutorial";
    static constexpr std::string_view tutorial_start = "tutorial_start";
    static constexpr std::string_view tutorial_finish = "tutorial_finish";
    // The one member whose identifier differs from its text; reports show button_click.
    static constexpr std::string_view ubutton_clickid = "button_click";
    static constexpr std::string_view share = "share";
    static constexpr std::string_view item_buy = "item_buy";
    static constexpr std::string_view currency_income = "currency_income";
    static constexpr std::string_view item_usage = "item_usage";
    static constexpr std::string_view status_change = "status_change";
    static constexpr std::string_view level_up = "level_up";
    static constexpr std::string_view videoads_show = "videoads_show";
    static constexpr std::string_view videoads_finish = "videoads_finish";
    static constexpr std::string_view videoads_click = "videoads_click";
    static constexpr std::string_view fullads_show = "fullads_show";
    static constexpr std::string_view fullads_finish = "fullads_finish";
    static constexpr std::string_view fullads_click = "fullads_click";
    static constexpr std::string_view bannerads_show = "bannerads_show";
    static constexpr std::string_view bannerads_click = "bannerads_click";
    static constexpr std::string_view fullads_request = "fullads_request";
    static constexpr std::string_view fullads_request_finish = "fullads_request_finish";
    static constexpr std::string_view fullads_request_fail = "fullads_request_fail";
    static constexpr std::string_view fullads_user_all_show = "fullads_user_all_show";
    static constexpr std::string_view fullads_enter = "fullads_enter";
    static constexpr std::string_view fullads_fail_load = "fullads_fail_load";
    static constexpr std::string_view videoads_enter = "videoads_enter";
    static constexpr std::string_view videoads_fail_load = "videoads_fail_load";
    // A separate name from videoads_finish, so an event sent as one is not counted as the other.
    static constexpr std::string_view videoads_end = "videoads_end";
};

}  // namespace starhop
