#include "app/app_mode.h"
#include "app/demo_mode.h"

namespace starhop {
[[nodiscard]] std::unique_ptr<AppMode> CreateConsoleMode();
}

namespace starhop {

std::vector<std::unique_ptr<AppMode>> CreateModes() {
    std::vector<std::unique_ptr<AppMode>> modes;
    modes.push_back(CreateConsoleMode());
    modes.push_back(CreateDemoMode());
    return modes;
}

}  // namespace starhop
