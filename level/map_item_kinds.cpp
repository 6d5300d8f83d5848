/*
 * Sorts map items by tag and name against one constant table. BehaviourOf first turns the tag into
 * a kind, then seeks a row matching both kind and name, and falls back to the kind's default. The
 * table is never written, so lookups need no setup or order of calls.
 */
#include "level/map_item_kinds.h"

#include <array>

#include "engine/game_object.h"

namespace starhop {

namespace {
using enum MapItemBehaviour;
// Unqualified Star and Car are behaviours here, through the using enum, so the kinds need names of
// their own.
constexpr auto kObstacles = TypeMapObjectItem::Obstacles;
constexpr auto kStar = TypeMapObjectItem::Star;
constexpr auto kCar = TypeMapObjectItem::Car;

constexpr std::array kKinds{
    MapItemKind{"Star", kStar, Theme::Theme1, Star},
    MapItemKind{"Star", kStar, Theme::Theme2, Star},
    MapItemKind{"Flycam", kObstacles, Theme::Theme1, Flycam},
    MapItemKind{"Flycam2", kObstacles, Theme::Theme1, Flycam},
    MapItemKind{"CarBlue", kCar, Theme::Theme1, Car},
    MapItemKind{"CarYellow", kCar, Theme::Theme1, Car},
    MapItemKind{"TruckBlue", kCar, Theme::Theme1, Car},
    MapItemKind{"TruckYellow", kCar, Theme::Theme1, Car},
    MapItemKind{"BusBlue", kCar, Theme::Theme1, Car},
    MapItemKind{"BusYellow", kCar, Theme::Theme1, Car},
    MapItemKind{"Obstacles", kObstacles, Theme::Theme2, ObstaclePiece},
};

// What an item of no row does, by its kind's tag.
constexpr MapItemBehaviour DefaultBehaviour(TypeMapObjectItem type) {
    switch (type) {
        case TypeMapObjectItem::Obstacles: return ObstaclePiece;
        case TypeMapObjectItem::Star: return Star;
        case TypeMapObjectItem::Car: return Car;
    }
    return ObstaclePiece;
}

// The kind a tag names; a star shown as a diamond carries "Diamond".
std::optional<TypeMapObjectItem> TypeOfTag(const engine::GameObject& item) {
    // Without this a star turned diamond would have no kind, and BehaviourOf would return nullopt
    // for it.
    if (item.CompareTag(kDiamondTag)) return kStar;
    for (const auto type : {kObstacles, kStar, kCar}) {
        if (item.CompareTag(TypeMapObjectItemTag(type))) return type;
    }
    return std::nullopt;
}
}  // namespace

// The view stays valid for the whole run, as the array has static storage.
std::span<const MapItemKind> MapItemKinds() { return kKinds; }

std::optional<MapItemBehaviour> BehaviourOf(const engine::GameObject& item) {
    const std::optional<TypeMapObjectItem> type = TypeOfTag(item);
    if (!type) return std::nullopt;
    for (const MapItemKind& kind : kKinds) {
        // Tag alone can't decide: under the Obstacles tag, "Flycam2" gives Flycam but an unlisted
        // name gives ObstaclePiece. "Star" has two rows; the first wins, harmless while both
        // behave alike.
        if (kind.type == *type && kind.name == item.name()) return kind.behaviour;
    }
    return DefaultBehaviour(*type);
}

}  // namespace starhop
