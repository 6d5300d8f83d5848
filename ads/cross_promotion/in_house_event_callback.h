/*
 * Gives each message text a constant of the same spelling, grouped by prefix. The manager's
 * LogEvent compares against its own literals, so a changed text has to be changed there too.
 */
#pragma once
// The texts the cross-promotion plug-in sends back.
namespace starhop::InHouseEventCallback {

inline constexpr const char* Cpro_init_fail = "Cpro_init_fail";
inline constexpr const char* Cpro_loaded = "Cpro_loaded";
inline constexpr const char* Cpro_error = "Cpro_error";
inline constexpr const char* Cpro_Request = "Cpro_Request";
inline constexpr const char* fullads_init = "fullads_init";
inline constexpr const char* fullads_show = "fullads_show";
inline constexpr const char* fullads_click = "fullads_click";
// This and fullads_end both complete a pending interstitial request with true.
inline constexpr const char* fullads_close = "fullads_close";
inline constexpr const char* fullads_end = "fullads_end";
// Matched as a part of the message, unlike the init, close and end texts, which must match whole;
// it completes the request with false.
inline constexpr const char* fullads_error = "fullads_error";
inline constexpr const char* videoads_init = "videoads_init";
inline constexpr const char* videoads_show = "videoads_show";
inline constexpr const char* videoads_click = "videoads_click";
inline constexpr const char* videoads_close = "videoads_close";
inline constexpr const char* videoads_end = "videoads_end";
inline constexpr const char* videoads_error = "videoads_error";
inline constexpr const char* bannerads_show = "bannerads_show";
inline constexpr const char* bannerads_click = "bannerads_click";
inline constexpr const char* bannerads_close = "bannerads_close";

}  // namespace starhop::InHouseEventCallback
