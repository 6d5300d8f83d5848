/*
 * Declares a stateless set of event senders and the name-and-value pair that their parameter lists
 * are made of.
 */
#pragma once
// The gameplay and button events, sent to engine analytics and the remote-config service.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/analytic_params.h"
#include "services/type_song.h"

namespace starhop {

struct ParamEvent {
    // Becomes the key under which paramValue is sent.
    std::string paramName;
    AnalyticValue paramValue;
    // Takes both by value and moves them in, so temporaries are not copied. It also lets
    // emplace_back build an entry from a name and a value.
    ParamEvent(std::string name, AnalyticValue value) : paramName(std::move(name)), paramValue(std::move(value)) {}
};

class SendEventFirebase {
public:
    // Sends one parameter whose name is value and whose content is success.
    static void sendEvent1Param(std::string_view name_event, std::string_view value, AnalyticValue success);
    static void sendEventManyParams(std::string_view nameVent, const std::vector<ParamEvent>& arrParam);

    static void song_start(std::string_view namesong, std::int32_t idsong, TypeSong typeSong);
    static void song_end(std::string_view namesong, std::int32_t idsong, TypeSong typeSong);
    static void song_fail(std::string_view namesong, std::int32_t idsong, TypeSong typeSong, std::int32_t score,
                          std::int32_t curency);
};

}  // namespace starhop
