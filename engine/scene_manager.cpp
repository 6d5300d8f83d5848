/*
 * Keeps the table of registered scenes and swaps the active one. LoadScene just records a build
 * index in pending_; ProcessPendingLoad picks it up later, and LoadNow destroys the old scene
 * before it runs the new builder.
 */
#include "engine/scene_manager.h"

#include "engine/game_object.h"
#include "engine/log.h"

namespace engine {

void SceneManager::Register(std::string name, int buildIndex, Builder build) {
    for (Entry& entry : registered_) {
        if (entry.buildIndex == buildIndex || entry.name == name) {
            entry = Entry{std::move(name), buildIndex, std::move(build)};
            return;
        }
    }
    registered_.push_back(Entry{std::move(name), buildIndex, std::move(build)});
}

const SceneManager::Entry* SceneManager::FindByIndex(int buildIndex) {
    for (const Entry& entry : registered_) {
        if (entry.buildIndex == buildIndex) return &entry;
    }
    return nullptr;
}

void SceneManager::LoadScene(std::string_view name) {
    for (const Entry& entry : registered_) {
        if (entry.name == name) {
            // A later request overwrites this one, so the last call before the load wins.
            pending_ = entry.buildIndex;
            return;
        }
    }
    LogError("Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered");
}

void SceneManager::LoadScene(int buildIndex) {
    if (FindByIndex(buildIndex) == nullptr) {
        LogError("Scene with build index " + std::to_string(buildIndex) +
                 " couldn't be loaded because it has not been registered");
        return;
    }
    pending_ = buildIndex;
}

void SceneManager::ProcessPendingLoad() {
    if (pending_ < 0) return;
    const int index = pending_;
    // Cleared before the load, so a LoadScene call made by the builder stays pending for the next
    // round.
    pending_ = -1;
    LoadNow(index);
}

bool SceneManager::LoadNow(int buildIndex) {
    const Entry* entry = FindByIndex(buildIndex);
    if (entry == nullptr) return false;
    if (active_.IsValid()) World::DestroyScene(active_.id);
    active_ = Scene{entry->name, entry->buildIndex, nextId_++};
    World::SetCurrentSceneId(active_.id);
    {
        World::BuildScope scope;
        // Register may grow registered_ and leave `entry` dangling while the builder runs.
        const Builder build = entry->build;  // a builder may register more scenes
        if (build) build();
    }
    return true;
}

// nextId_ runs on, so ids are not reused after a reset. Ids start at 1, so 0 matches no loaded
// scene.
void SceneManager::Reset() {
    registered_.clear();
    active_ = Scene{};
    pending_ = -1;
    World::SetCurrentSceneId(0);
}

}  // namespace engine
