/*
 * Turns an item kind into its tag text, with the plain number as the fallback name.
 */
#include "level/type_map_object_item.h"

namespace starhop {

std::string_view TypeMapObjectItemTag(TypeMapObjectItem type) {
    switch (type) {
        case TypeMapObjectItem::Obstacles: return "Obstacles";
        case TypeMapObjectItem::Star: return "Star";
        case TypeMapObjectItem::Car: return "Car";
    }
    // Reached by a value cast from outside the enumerators: 7 gives an empty tag here and the name
    // "7" below.
    return {};
}

std::string TypeMapObjectItemName(TypeMapObjectItem type) {
    const std::string_view tag = TypeMapObjectItemTag(type);
    return tag.empty() ? std::to_string(static_cast<std::int32_t>(type)) : std::string(tag);
}

}  // namespace starhop
