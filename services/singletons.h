#pragma once
// Accessors for components with one live instance, and for plain objects.
//
// SceneSingleton<T>::Instance(): the stored instance if it is still alive; else the first active
// T of the loaded scenes (stored); else a new empty object named after T carrying a new T. It
// registers nothing on creation, does not survive scene loads and removes no duplicates.
//
// ComponentSingleton<T>: the same rule, but a created holder is named "[@" + T's name + "]";
// instance() is the same accessor outside the editor (there is no editing mode here), and
// IsInstanceValid() tells whether a live instance is stored.
#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/type_name.h"

namespace starhop {

namespace detail {
// `holderName` is called only when a holder must be created, so a live instance costs no string.
template <class T, class MakeName>
T& FindOrCreate(engine::Handle<T>& stored, MakeName holderName) {
    if (T* live = stored.Get()) return *live;
    if (T* found = engine::FindFirstObjectByType<T>()) {
        stored = engine::Handle<T>(found);
        return *found;
    }
    engine::GameObject& holder = engine::GameObject::Create(holderName());
    T& created = holder.AddComponent<T>();
    stored = engine::Handle<T>(&created);
    return created;
}
}  // namespace detail

template <class T>
class SceneSingleton : public engine::Component {
public:
    static T& Instance() {
        return detail::FindOrCreate(stored_, [] { return engine::TypeName<T>(); });
    }

private:
    static inline engine::Handle<T> stored_;
};

template <class T>
class ComponentSingleton : public engine::Component {
public:
    static T& Instance() {
        return detail::FindOrCreate(stored_, [] { return "[@" + engine::TypeName<T>() + "]"; });
    }
    // None while editing; this engine has no editing mode.
    static T* instance() { return &Instance(); }
    [[nodiscard]] static bool IsInstanceValid() { return static_cast<bool>(stored_); }

private:
    static inline engine::Handle<T> stored_;
};

// Plain objects: created with the default constructor on first use, the same object afterwards.
template <class T>
class Singleton {
public:
    static T& Instance() {
        static T instance;
        return instance;
    }
};

}  // namespace starhop
