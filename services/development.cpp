#include "services/development.h"

#include "engine/log.h"

namespace starhop {

void Development::Log(std::string_view text, int level) {
    if (!isActiveLog) return;
    switch (level) {
        case 1: return;  // asserts are not reported
        case 2: engine::LogWarning(text); return;
        case 3: engine::LogInfo(text); return;
        default: engine::LogError(text); return;  // 0 error, 4 exception and anything else
    }
}

}  // namespace starhop
