#pragma once
// Scene objects: a name, a tag, an active state, a transform and the components they own.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/component_cast.h"
#include "engine/handle.h"
#include "engine/transform.h"

namespace engine {

class GameObject final : public Object {
public:
    // Creates an active, empty object in the scene being loaded or else the active scene.
    static GameObject& Create(std::string name = "GameObject", Transform* parent = nullptr);

    ~GameObject() override;

    [[nodiscard]] const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    [[nodiscard]] bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    [[nodiscard]] int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    [[nodiscard]] bool activeSelf() const { return activeSelf_; }
    [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activating sends Awake (first time) and OnEnable; deactivating sends OnDisable and ends
    // the routines of every component below.
    void SetActive(bool active);

    [[nodiscard]] Transform& transform() { return transform_; }
    [[nodiscard]] const Transform& transform() const { return transform_; }
    [[nodiscard]] int sceneId() const { return sceneId_; }
    [[nodiscard]] bool IsPendingDestroy() const { return pendingDestroy_; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        // Most components leave one of the two per-frame hooks empty; the frame skips those
        // without a call. `&T::Update` names Component's own only when no class on the way to T
        // overrides it.
        component->runsUpdate_ = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
        component->runsLateUpdate_ = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
        Attach(std::move(component));
        return ref;
    }

    template <class T>
    [[nodiscard]] T* GetComponent() const {
        for (const auto& c : components_) {
            if (c->IsPendingDestroy()) continue;
            if (auto* t = ComponentCast<T>(c.get())) return t;
        }
        return nullptr;
    }

    template <class T>
    [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* own = GetComponent<T>()) return own;
        for (Transform* child : transform_.Children()) {
            if (T* found = child->gameObject().GetComponentInChildren<T>(includeInactive)) return found;
        }
        return nullptr;
    }

    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_) {
            if (auto* t = ComponentCast<T>(c.get()); t != nullptr && !c->IsPendingDestroy()) out.push_back(t);
        }
        for (Transform* child : transform_.Children())
            child->gameObject().GetComponentsInChildren(out, includeInactive);
    }

    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // The first active object with this name, or nullptr.
    [[nodiscard]] static GameObject* Find(std::string_view name);
    [[nodiscard]] static GameObject* FindWithTag(std::string_view tag);

private:
    friend class World;
    friend class Transform;
    explicit GameObject(std::string name);
    void Attach(std::unique_ptr<Component> component);
    void OnParentChanged();
    void RefreshActiveInHierarchy(bool parentActive);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool pendingDestroy_ = false;
    int sceneId_ = 0;
    std::uint64_t serial_ = 0;   // creation order, which the frame's updates follow
    bool inUpdateList_ = false;  // carries a component with an Update or LateUpdate
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Destruction takes effect at the end of the frame: OnDisable, OnDestroy, then the handles go null.
void Destroy(GameObject& object);
void Destroy(Component& component);
// Destroys after `seconds` of game time.
void Destroy(GameObject& object, float seconds);
// Keeps a root object (and everything below it) alive across scene loads.
void DontDestroyOnLoad(GameObject& object);

// The first component of type T on an active object of the loaded scenes, or nullptr.
template <class T>
[[nodiscard]] T* FindFirstObjectByType();
template <class T>
void FindObjectsByType(std::vector<T*>& out);

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

// The registry of every live scene object, in creation order. Frame loop and scene loading only.
class World {
public:
    [[nodiscard]] static const std::vector<std::unique_ptr<GameObject>>& Objects() { return objects_; }
    // How many objects a frame visits for Update and LateUpdate (those with a component that has them).
    [[nodiscard]] static std::size_t UpdatingObjectCount() { return updateList_.size() + lateJoiners_.size(); }
    static void RunStartQueue();
    static void RunUpdates();
    static void RunLateUpdates();
    static void ProcessDestroyQueue();
    static void DestroyScene(int sceneId);
    static void DestroyAll();
    static void SendApplicationPause(bool paused);
    static void SendApplicationQuit();
    [[nodiscard]] static int currentSceneId() { return currentSceneId_; }
    static void SetCurrentSceneId(int id) { currentSceneId_ = id; }
    static constexpr int kPersistentSceneId = -1;

    // While a scene or template is being built, Awake/OnEnable wait until the whole tree exists.
    class BuildScope {
    public:
        BuildScope();
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;
    };

    static void RequestDestroy(GameObject& object);
    static void RequestDestroy(Component& component);
    static void RequestDestroy(GameObject& object, float seconds);
    static void MakePersistent(GameObject& object);

private:
    friend class GameObject;
    friend class Component;
    static void RunEachStarted(void (Component::*hook)(), bool Component::*runs);
    static void JoinUpdateList(GameObject& object);
    static void Activate(Component& c);
    static void Deactivate(Component& c);
    static void MarkDestroyed(GameObject& object);
    static void FinishDestroy(GameObject& object);

    static inline std::vector<std::unique_ptr<GameObject>> objects_;
    // The objects whose components do something every frame, in creation order: a frame visits
    // these, not every object (a song list of thousands of cards is mostly still pictures).
    static inline std::vector<GameObject*> updateList_;
    static inline std::vector<GameObject*> lateJoiners_;  // joined while the list was being walked
    static inline bool walkingUpdateList_ = false;
    static inline std::uint64_t nextSerial_ = 0;
    static inline std::vector<Handle<Component>> startQueue_;
    static inline std::vector<Handle<Component>> awakeQueue_;
    static inline std::vector<Handle<GameObject>> destroyQueue_;
    static inline std::vector<Handle<Component>> destroyComponentQueue_;
    struct TimedDestroy {
        Handle<GameObject> object;
        double at;
    };
    static inline std::vector<TimedDestroy> timedDestroy_;
    static inline int buildDepth_ = 0;
    static inline int currentSceneId_ = 0;
};

template <class T>
T* FindFirstObjectByType() {
    for (const auto& object : World::Objects()) {
        if (!object->activeInHierarchy() || object->IsPendingDestroy()) continue;
        if (T* found = object->GetComponent<T>()) return found;
    }
    return nullptr;
}

template <class T>
void FindObjectsByType(std::vector<T*>& out) {
    for (const auto& object : World::Objects()) {
        if (!object->activeInHierarchy() || object->IsPendingDestroy()) continue;
        for (const auto& c : object->Components()) {
            if (auto* t = ComponentCast<T>(c.get()); t != nullptr && !c->IsPendingDestroy()) out.push_back(t);
        }
    }
}

}  // namespace engine
