#pragma once
// The switchable development log. Levels follow the engine's numbering:
// 0 error, 1 assert, 2 warning, 3 information, 4 exception.
#include <atomic>
#include <string_view>

namespace starhop {

class Development {
public:
    // On from process start; start-up switches it from the build settings.
    static inline std::atomic<bool> isActiveLog{true};

    static void SetActiveLog(bool active) { isActiveLog = active; }
    static void Log(std::string_view text, int level = 3);
};

}  // namespace starhop
