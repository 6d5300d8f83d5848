#pragma once
// Box colliders, rigid bodies and trigger contacts. Once a frame, in the frame loop's trigger
// contacts phase, bodies are integrated and then every new overlap of a qualifying pair sends
// OnTriggerEnter(other) to the components of both sides.
//
// A pair qualifies when at least one side has a Rigidbody (its own, or the nearest one above it
// in the hierarchy) and at least one side is a trigger; two colliders of the same body never
// pair. Boxes are tested in world space (rotated boxes exactly, by separating axes); touching
// faces count as overlapping. A pair that separates may enter again later; a collider that is
// disabled forgets its pairs. As physics engines do, the calls reach every component of the
// collider's object (and of its body's object when that is another one), enabled or not. The
// side with a body hears first; a side that is disabled meanwhile hears nothing.
//
// Colliders and bodies take part while enabled on an active object. The system registers itself
// with the frame loop when the first one is enabled. Per frame it allocates nothing once its
// tables have grown to the scene's size.
#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/slot_table.h"

namespace engine {

class Rigidbody;

class Collider : public Component {
public:
    bool isTrigger = false;

    void OnEnable() override;
    void OnDisable() override;
    // The body this collider moves with: its own object's, else the nearest ancestor's.
    [[nodiscard]] Rigidbody* attachedRigidbody() const;

    struct WorldBox {
        Vector3 center;
        Vector3 axes[3];  // unit axes of the box in world space
        Vector3 extents;  // half sizes along those axes
        Vector3 aabbExtents;
        bool axisAligned = true;
    };
    [[nodiscard]] virtual WorldBox ComputeWorldBox() const = 0;

private:
    friend class Physics;
    SlotId slot_;
    bool registered_ = false;
};

class BoxCollider final : public Collider {
public:
    Vector3 center{0, 0, 0};  // in the object's own space
    Vector3 size{1, 1, 1};

    [[nodiscard]] WorldBox ComputeWorldBox() const override;
};

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody final : public Component {
public:
    Vector3 velocity;
    bool useGravity = true;
    // Kinematic bodies are moved by their transform only; they still make trigger pairs.
    bool isKinematic = false;
    float mass = 1.0F;
    float drag = 0.0F;

    // Force and Acceleration act over the next integration step; Impulse and VelocityChange
    // change the velocity at once.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics;
    friend class Collider;
    Vector3 pendingAcceleration_;
    bool registered_ = false;
};

class Physics {
public:
    static inline Vector3 gravity{0.0F, -9.81F, 0.0F};

    // One step: integrate bodies by `seconds`, then send the trigger enters. The frame loop
    // calls it with the frame's game time.
    static void Step(float seconds);
    [[nodiscard]] static int ColliderCount();
    [[nodiscard]] static int BodyCount();
    // Pairs overlapping after the last step.
    [[nodiscard]] static int ContactCount() { return static_cast<int>(current_.size()); }
    [[nodiscard]] static bool Overlaps(const Collider::WorldBox& a, const Collider::WorldBox& b);

private:
    friend class Collider;
    friend class Rigidbody;
    struct Entry {
        Collider* collider = nullptr;  // removed in OnDisable, which always comes before destruction
        Rigidbody* body = nullptr;     // refreshed every step
        Collider::WorldBox box;
    };
    struct Event {
        SlotId a, b;  // a slot freed before the event is sent no longer matches
    };
    static void Add(Collider& collider);
    static void Remove(Collider& collider);
    static void Add(Rigidbody& body);
    static void Remove(Rigidbody& body);
    static void EnsureRegistered();
    static void Integrate(float seconds);
    static void FindContacts();
    [[nodiscard]] static Rigidbody* BodyAbove(const Collider& collider);
    static void Dispatch();
    [[nodiscard]] static std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
        return a < b ? (std::uint64_t{a} << 32) | b : (std::uint64_t{b} << 32) | a;
    }

    static inline SlotTable<Entry> entries_;
    static inline std::vector<std::uint32_t> withBody_;  // slots whose collider has a body, this step
    static inline std::vector<Rigidbody*> bodies_;
    static inline std::vector<std::uint64_t> current_;  // sorted pair keys overlapping now
    static inline std::vector<std::uint64_t> previous_;
    static inline std::vector<Event> events_;
    static inline int liveColliders_ = 0;
    static inline int systemId_ = 0;
    static inline bool stepping_ = false;
};

}  // namespace engine
