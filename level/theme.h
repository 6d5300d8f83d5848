#pragma once
// The level's visual theme: it picks the spawn variant and the pool entries a level uses.
#include <cstdint>

namespace starhop {

enum class Theme : std::int32_t { Theme1 = 0, Theme2 = 1 };

}  // namespace starhop
