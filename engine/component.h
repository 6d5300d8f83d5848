#pragma once
// Components: behaviour attached to a scene object. The engine calls the hooks in this order:
// Awake (creation) and OnEnable when the object first becomes active, Start before the first
// Update, Update and LateUpdate every frame while enabled and active, OnDisable when disabled or
// deactivated, OnDestroy at the end of the frame in which it was destroyed.
#include <string>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;

struct PointerEventData {
    Vector2 position;
    int pointerId = 0;
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    [[nodiscard]] GameObject& gameObject() const { return *owner_; }
    [[nodiscard]] Transform& transform() const;
    [[nodiscard]] const std::string& name() const;
    [[nodiscard]] bool CompareTag(std::string_view tag) const;

    [[nodiscard]] bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    [[nodiscard]] bool isActiveAndEnabled() const;

    template <class T>
    [[nodiscard]] T* GetComponent() const;

    // Routines run on the main thread and end when this component's object is deactivated or
    // the component destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnPointerDown(const PointerEventData& /*event*/) {}
    virtual void OnPointerUp(const PointerEventData& /*event*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Engine bookkeeping.
    [[nodiscard]] bool IsAwake() const { return awoken_; }
    [[nodiscard]] bool IsStarted() const { return started_; }
    [[nodiscard]] bool IsPendingDestroy() const { return pendingDestroy_; }

private:
    friend class GameObject;
    friend class World;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableSent_ = false;  // OnEnable was called and OnDisable not yet
    bool started_ = false;
    bool startQueued_ = false;
    bool pendingDestroy_ = false;
    bool runsUpdate_ = true;  // false when the class leaves Update (or LateUpdate) as it is here
    bool runsLateUpdate_ = true;
};

}  // namespace engine
