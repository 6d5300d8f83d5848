#include "level/type_map_object_item.h"

namespace starhop {

std::string TypeMapObjectItemName(TypeMapObjectItem type) {
    switch (type) {
        case TypeMapObjectItem::Obstacles: return "Obstacles";
        case TypeMapObjectItem::Star: return "Star";
        case TypeMapObjectItem::Car: return "Car";
    }
    return std::to_string(static_cast<std::int32_t>(type));
}

}  // namespace starhop
