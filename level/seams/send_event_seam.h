#pragma once
// SEAM: stands in for the analytics dispatcher until it exists, with the same operations. Each
// event is handed to `sink` as its name and its parameters in order ("song_start name=.. ...").
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "services/type_song.h"

namespace starhop {

class SendEventSeam {
public:
    static inline std::function<void(const std::string& event)> sink;

    static void sendEvent1Param(std::string_view name_event, std::string_view value, std::string_view success) {
        if (!sink) return;
        sink(std::string(name_event) + " value=" + std::string(value) + " success=" + std::string(success));
    }
    static void song_start(std::string_view namesong, std::int32_t idsong, TypeSong typeSong) {
        SongEvent("song_start", namesong, idsong, typeSong, "");
    }
    static void song_end(std::string_view namesong, std::int32_t idsong, TypeSong typeSong) {
        SongEvent("song_end", namesong, idsong, typeSong, "");
    }
    static void song_fail(std::string_view namesong, std::int32_t idsong, TypeSong typeSong, std::int32_t score,
                          std::int32_t curency) {
        SongEvent("song_fail", namesong, idsong, typeSong,
                  " score=" + std::to_string(score) + " curency=" + std::to_string(curency));
    }

private:
    static void SongEvent(std::string_view name, std::string_view namesong, std::int32_t idsong, TypeSong typeSong,
                          const std::string& tail) {
        if (!sink) return;
        sink(std::string(name) + " namesong=" + std::string(namesong) + " idsong=" + std::to_string(idsong) +
             " typeSong=" + std::string(TypeSongName(typeSong)) + tail);
    }
};

}  // namespace starhop
