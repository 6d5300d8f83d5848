/*
 * Builds named parameter lists for events and passes them to AnalyticService. The song methods
 * share SongParams for their common fields and go through sendEventManyParams, which like
 * sendEvent1Param picks the target modules, so a change of target must be made in both.
 */
#include "services/send_event_firebase.h"

#include "services/analytic_service.h"
#include "services/analytics_event_const.h"

namespace starhop {
namespace {

// Yields the three parameters shared by the song events, in the order name, level, unlock. The
// song id is sent as "level".
std::vector<ParamEvent> SongParams(std::string_view namesong, std::int32_t idsong, TypeSong typeSong) {
    std::vector<ParamEvent> params;
    params.reserve(7);
    params.emplace_back("name", std::string(namesong));
    params.emplace_back("level", idsong);
    params.emplace_back("unlock", typeSong);
    return params;
}

}  // namespace

void SendEventFirebase::sendEvent1Param(std::string_view name_event, std::string_view value, AnalyticValue success) {
    AnalyticParams map(1);
    // The text in value becomes the parameter's name, and success becomes what is stored under it.
    map.Add(value, std::move(success));
    AnalyticService::Instance().LogEvent(name_event, map, ANALYTIC_MODULE::ALL_EXCLUDE_APPSFLYER);
}

void SendEventFirebase::sendEventManyParams(std::string_view nameVent, const std::vector<ParamEvent>& arrParam) {
    AnalyticParams map(3);
    // Names and values are copied, so the caller's list stays usable after the call.
    for (const ParamEvent& param : arrParam) map.Add(param.paramName, param.paramValue);
    AnalyticService::Instance().LogEvent(nameVent, map, ANALYTIC_MODULE::ALL_EXCLUDE_APPSFLYER);
}

void SendEventFirebase::song_start(std::string_view namesong, std::int32_t idsong, TypeSong typeSong) {
    sendEventManyParams(AnalyticsEventConst::song_start, SongParams(namesong, idsong, typeSong));
}

void SendEventFirebase::song_end(std::string_view namesong, std::int32_t idsong, TypeSong typeSong) {
    sendEventManyParams(AnalyticsEventConst::song_end, SongParams(namesong, idsong, typeSong));
}

void SendEventFirebase::song_fail(std::string_view namesong, std::int32_t idsong, TypeSong typeSong, std::int32_t score,
                                  std::int32_t curency) {
    // The shared fields come first and the failure fields are appended to the same list.
    std::vector<ParamEvent> params = SongParams(namesong, idsong, typeSong);
    params.emplace_back("progress", std::string("%"));
    params.emplace_back("score", score);
    params.emplace_back("currency", curency);
    params.emplace_back("challenge", std::string("null"));
    params.emplace_back("obstacle", std::string("platfrom_name"));
    sendEventManyParams(AnalyticsEventConst::song_fail, params);
}

}  // namespace starhop
