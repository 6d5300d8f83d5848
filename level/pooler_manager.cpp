/*
 * Each request first scans the list of its kind for an inactive copy of the wanted name. Failing
 * that, it walks the definitions, builds a copy and adds it to the same list, so that a later
 * request can find it once it is inactive again. StartPooler fills the lists beforehand, which
 * spares later requests the instantiation. The active flag is the only record of whether a copy is
 * in use.
 */
#include "level/pooler_manager.h"

#include <string>

#include "engine/log.h"

namespace starhop {

namespace {

using Pool = std::vector<engine::Handle<engine::GameObject>>;

// Takes the first match in list order and activates it before returning, so that a second request
// in the same frame gets another copy, provided the parents are active. Handles whose object is
// gone are skipped but stay in the list.
engine::GameObject* TakeFree(const Pool& pool, std::string_view name) {
    for (const auto& handle : pool) {
        engine::GameObject* object = handle.Get();
        if (object == nullptr || object->activeInHierarchy() || object->name() != name) continue;
        object->SetActive(true);
        return object;
    }
    return nullptr;
}

engine::Transform* ParentOf(const engine::Handle<engine::GameObject>& parent) {
    engine::GameObject* object = parent.Get();
    return object != nullptr ? &object->transform() : nullptr;
}

}  // namespace

// Returns the list itself, not a copy, because callers append to it. A kind that has no list gives
// nullptr.
Pool* PoolerManager::ListOf(TypeMapObjectItem type) {
    switch (type) {
        case TypeMapObjectItem::Obstacles: return &listObstaclesPooler;
        case TypeMapObjectItem::Star: return &listStarPooler;
        case TypeMapObjectItem::Car: return &listCarPooler;
    }
    return nullptr;
}

engine::GameObject& PoolerManager::CreateItem(const MapObjectItem& definition) {
    // The definition's name replaces the one the copy was made with, since TakeFree finds free
    // copies by that name alone.
    engine::GameObject& copy = definition.objectTemplate.Instantiate(ParentOf(definition.transformParent));
    copy.SetName(definition.nameObject);
    copy.SetTag(TypeMapObjectItemName(definition.typeMapObject));
    return copy;
}

engine::GameObject& PoolerManager::CreateEffect(const Effect& definition) {
    engine::GameObject& copy = definition.effectTemplate.Instantiate(ParentOf(definition.transformParent));
    copy.SetName(definition.nameEffect);
    return copy;
}

engine::GameObject* PoolerManager::GetMapObjectItem(std::string_view nameObject, TypeMapObjectItem typeObject,
                                                    Theme themeName) {
    Pool* pool = ListOf(typeObject);
    if (pool == nullptr) return nullptr;
    if (engine::GameObject* free = TakeFree(*pool, nameObject)) return free;
    for (const MapObjectItem& definition : allMapObjectItems) {
        // The first definition that matches in all three fields wins; later duplicates are not
        // reached.
        if (definition.typeMapObject != typeObject || definition.theme != themeName ||
            definition.nameObject != nameObject) {
            continue;
        }
        engine::GameObject& copy = CreateItem(definition);
        pool->emplace_back(copy);
        return &copy;
    }
    engine::LogWarning("PoolerManager: no item '" + std::string(nameObject) + "' of kind " +
                       TypeMapObjectItemName(typeObject) + " for theme " + std::to_string(static_cast<int>(themeName)));
    return nullptr;
}

engine::GameObject* PoolerManager::GetEffectItem(std::string_view nameEffect) {
    if (engine::GameObject* free = TakeFree(listEffectPooler, nameEffect)) return free;
    for (const Effect& definition : allEffectItems) {
        if (definition.nameEffect != nameEffect) continue;
        engine::GameObject& copy = CreateEffect(definition);
        listEffectPooler.emplace_back(copy);
        return &copy;
    }
    engine::LogWarning("PoolerManager: no effect '" + std::string(nameEffect) + "'");
    return nullptr;
}

// Existing lists are kept, so a second call adds another full set. A count of zero or less makes
// no copies.
void PoolerManager::StartPooler(Theme themeName) {
    for (const MapObjectItem& definition : allMapObjectItems) {
        if (definition.theme != themeName) continue;
        Pool* pool = ListOf(definition.typeMapObject);
        for (int k = 0; k < definition.count; ++k) {
            engine::GameObject& copy = CreateItem(definition);
            copy.SetActive(false);
            // A kind outside the three is copied but kept in no list, so it is never handed out.
            if (pool != nullptr) pool->emplace_back(copy);
        }
    }
    // Effects carry no theme, so all of them are built whatever theme is asked for.
    for (const Effect& definition : allEffectItems) {
        for (int k = 0; k < definition.count; ++k) {
            engine::GameObject& copy = CreateEffect(definition);
            copy.SetActive(false);
            listEffectPooler.emplace_back(copy);
        }
    }
}

}  // namespace starhop
