#pragma once
// Kinds of map items. A kind's name is also the tag every pooled item of that kind carries.
#include <cstdint>
#include <string>
#include <string_view>

namespace starhop {

enum class TypeMapObjectItem : std::int32_t { Obstacles = 0, Star = 1, Car = 2 };

// "Obstacles", "Star", "Car"; a value outside the three reads as its number.
[[nodiscard]] std::string TypeMapObjectItemName(TypeMapObjectItem type);
// The same names without a copy; empty for a value outside the three.
[[nodiscard]] std::string_view TypeMapObjectItemTag(TypeMapObjectItem type);

}  // namespace starhop
