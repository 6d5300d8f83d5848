/*
 * Turns note times into one text: BeatTimeText collects, sorts and thins them out, then formats
 * each through FormatSeconds.
 */
#include "content/beat_time_text.h"

#include <algorithm>
#include <charconv>

namespace starhop {

std::string FormatSeconds(float seconds) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), seconds, std::chars_format::fixed);
    // to_chars writes no terminating zero, so result.ptr marks the end.
    return std::string(buffer, result.ptr);
}

std::string BeatTimeText(const std::vector<NoteData>& notes) {
    std::vector<float> times;
    times.reserve(notes.size());
    for (const NoteData& note : notes) times.push_back(note.timeAppear);
    std::sort(times.begin(), times.end());
    // unique drops only neighbouring equals, hence the sort: 2, 1, 2 gives 1#2.
    times.erase(std::unique(times.begin(), times.end()), times.end());
    std::string text;
    for (float time : times) {
        if (!text.empty()) text += '#';
        text += FormatSeconds(time);
    }
    return text;
}

}  // namespace starhop
