/*
 * Moves rigid bodies and turns fresh overlaps of world boxes into OnTriggerEnter calls. Enabling
 * or disabling a component adds it to or takes it from shared tables, which each step works on.
 * The order inside a step matters: Integrate moves the transforms, FindContacts reads them to
 * build a sorted list of overlapping pairs, and Dispatch compares that list with the one from the
 * step before. Receivers can change the tables while they run, so events carry slot ids that are
 * checked again before each call.
 */
#include "engine/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "engine/time.h"

namespace engine {
namespace {

// Added to each absolute axis product in Overlaps. The cross product of two nearly parallel edges
// is close to zero, and rounding there could otherwise report a gap between boxes that meet.
constexpr float kAxisEpsilon = 1e-6F;

float Axis(Vector3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// Drops the pair keys that have the slot in either half, so slot 5 clears both (2, 5) and (5, 9).
// The order of the rest is kept, which Dispatch needs.
bool RemoveKeysOf(std::vector<std::uint64_t>& keys, std::uint32_t slot) {
    const auto end = std::remove_if(keys.begin(), keys.end(), [slot](std::uint64_t key) {
        return static_cast<std::uint32_t>(key >> 32) == slot || static_cast<std::uint32_t>(key) == slot;
    });
    const bool removed = end != keys.end();
    keys.erase(end, keys.end());
    return removed;
}

}  // namespace

// ---- Collider ----

void Collider::OnEnable() { Physics::Add(*this); }
void Collider::OnDisable() { Physics::Remove(*this); }

// A disabled body is passed over and the search goes on upwards. This matches BodyAbove, which
// looks only at the bodies in bodies_.
Rigidbody* Collider::attachedRigidbody() const {
    for (const Transform* at = &transform(); at != nullptr; at = at->parent()) {
        if (auto* body = at->gameObject().GetComponent<Rigidbody>(); body != nullptr && body->registered_) return body;
    }
    return nullptr;
}

Collider::WorldBox BoxCollider::ComputeWorldBox() const {
    const Transform& t = transform();
    const Quaternion rotation = t.rotation();
    const Vector3 scale = t.lossyScale();
    WorldBox box;
    box.center = t.TransformPoint(center);
    // fabs keeps half sizes positive under a mirroring scale: size 2 with scale -3 gives 3.
    box.extents = {std::fabs(size.x * scale.x) * 0.5F, std::fabs(size.y * scale.y) * 0.5F,
                   std::fabs(size.z * scale.z) * 0.5F};
    box.axes[0] = rotation * Vector3::right();
    box.axes[1] = rotation * Vector3::up();
    box.axes[2] = rotation * Vector3::forward();
    box.axisAligned = rotation == Quaternion::identity();
    if (box.axisAligned) {
        box.aabbExtents = box.extents;
    } else {
        // The world-axis box around the rotated one, for the quick first test.
        const auto reach = [&](int i) {
            // Each half size adds its share along world axis i. A unit cube turned 45 degrees
            // about y reaches 0.707 * 0.5 + 0.707 * 0.5 = 0.707 on x.
            return std::fabs(Axis(box.axes[0], i)) * box.extents.x + std::fabs(Axis(box.axes[1], i)) * box.extents.y +
                   std::fabs(Axis(box.axes[2], i)) * box.extents.z;
        };
        box.aabbExtents = {reach(0), reach(1), reach(2)};
    }
    return box;
}

// ---- Rigidbody ----

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    // A mass of zero or less makes Force and Impulse do nothing. With mass 2, a Force of 10 adds
    // an acceleration of 5, while an Impulse of 10 adds 5 to the velocity at once.
    const float inverseMass = mass > 0 ? 1.0F / mass : 0.0F;
    switch (mode) {
        case ForceMode::Force: pendingAcceleration_ += force * inverseMass; break;
        case ForceMode::Acceleration: pendingAcceleration_ += force; break;
        case ForceMode::Impulse: velocity += force * inverseMass; break;
        case ForceMode::VelocityChange: velocity += force; break;
    }
}

void Rigidbody::OnEnable() { Physics::Add(*this); }
void Rigidbody::OnDisable() { Physics::Remove(*this); }

// ---- Physics ----

void Physics::EnsureRegistered() {
    // Registered again whenever the first member arrives: a frame loop reset drops its systems,
    // and it also destroys every member, so an empty physics is the moment to re-register.
    if (stepping_ || liveColliders_ + static_cast<int>(bodies_.size()) != 1) return;
    // Members can all leave and return without a reset, so the old system goes first; otherwise
    // Step could run twice a frame.
    FrameLoop::RemoveSystem(systemId_);
    systemId_ = FrameLoop::AddSystem(FramePhase::TriggerContacts, [] { Step(Time::deltaTime()); });
}

void Physics::Add(Collider& collider) {
    if (collider.registered_) return;
    collider.slot_ = entries_.Acquire();
    entries_.Find(collider.slot_)->collider = &collider;
    collider.registered_ = true;
    ++liveColliders_;
    EnsureRegistered();
}

void Physics::Remove(Collider& collider) {
    if (!collider.registered_) return;
    const std::uint32_t slot = collider.slot_.index;
    static_cast<void>(entries_.Release(collider.slot_));  // pending events for this slot now miss
    // Without this, a collider enabled again, or another one given the same slot, would seem to
    // have been overlapping already and get no enter call.
    RemoveKeysOf(previous_, slot);
    RemoveKeysOf(current_, slot);
    collider.registered_ = false;
    --liveColliders_;
}

void Physics::Add(Rigidbody& body) {
    if (body.registered_) return;
    bodies_.push_back(&body);
    body.registered_ = true;
    EnsureRegistered();
}

void Physics::Remove(Rigidbody& body) {
    if (!body.registered_) return;
    std::erase(bodies_, &body);
    body.registered_ = false;
}

int Physics::ColliderCount() { return liveColliders_; }
int Physics::BodyCount() { return static_cast<int>(bodies_.size()); }

void Physics::Step(float seconds) {
    stepping_ = true;
    Integrate(seconds);
    FindContacts();
    Dispatch();
    stepping_ = false;
}

void Physics::Integrate(float seconds) {
    // Also turns away NaN. With no time passing, pending acceleration is kept for the next step
    // that has some, and contacts are still searched.
    if (!(seconds > 0)) return;
    for (Rigidbody* body : bodies_) {
        if (body->isKinematic) {
            body->pendingAcceleration_ = {};
            continue;
        }
        Vector3 acceleration = body->pendingAcceleration_;
        if (body->useGravity) acceleration += gravity;
        body->pendingAcceleration_ = {};
        body->velocity += acceleration * seconds;
        // Dividing instead of subtracting lets strong drag slow a body but not reverse it:
        // velocity 10, drag 2 and 0.5 s give 10 / 2 = 5.
        if (body->drag > 0) body->velocity = body->velocity * (1.0F / (1.0F + body->drag * seconds));
        Transform& t = body->transform();
        t.SetPosition(t.position() + body->velocity * seconds);
    }
}

bool Physics::Overlaps(const Collider::WorldBox& a, const Collider::WorldBox& b) {
    const Vector3 d = b.center - a.center;
    // A gap on one world axis rules the pair out. For two unrotated boxes these extents are the
    // boxes themselves, so passing here is already the exact answer.
    if (std::fabs(d.x) > a.aabbExtents.x + b.aabbExtents.x || std::fabs(d.y) > a.aabbExtents.y + b.aabbExtents.y ||
        std::fabs(d.z) > a.aabbExtents.z + b.aabbExtents.z) {
        return false;
    }
    if (a.axisAligned && b.axisAligned) return true;
    // Separating axes of two boxes: the three axes of each and the nine cross products.
    const float ea[3] = {a.extents.x, a.extents.y, a.extents.z};
    const float eb[3] = {b.extents.x, b.extents.y, b.extents.z};
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = Vector3::Dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::fabs(r[i][j]) + kAxisEpsilon;
        }
    }
    const float t[3] = {Vector3::Dot(d, a.axes[0]), Vector3::Dot(d, a.axes[1]), Vector3::Dot(d, a.axes[2])};
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(t[i]) > ea[i] + eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2]) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float projected = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(projected) > eb[j] + ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j]) return false;
    }
    // Edge against edge: the axis is a's axis i crossed with b's axis j, written out through r and
    // t. It need not have unit length, as the distance and both radii scale alike.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float radiusA = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float radiusB = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > radiusA + radiusB) return false;
        }
    }
    return true;
}

Rigidbody* Physics::BodyAbove(const Collider& collider) {
    // The few enabled bodies are compared by object, which is much cheaper than a component
    // look-up on every ancestor of every collider.
    for (const Transform* at = &collider.transform(); at != nullptr; at = at->parent()) {
        const GameObject* object = &at->gameObject();
        for (Rigidbody* body : bodies_) {
            if (&body->gameObject() == object) return body;
        }
    }
    return nullptr;
}

void Physics::FindContacts() {
    // The last result becomes the one to compare with. Returning early below leaves current_
    // empty, so overlaps found after a body comes back count as new.
    std::swap(previous_, current_);
    current_.clear();
    withBody_.clear();
    for (std::uint32_t slot = 0; slot < entries_.SlotCount(); ++slot) {
        Entry* entry = entries_.AtIndex(slot);
        if (entry == nullptr) continue;
        entry->body = bodies_.empty() ? nullptr : BodyAbove(*entry->collider);
        if (entry->body != nullptr) withBody_.push_back(slot);
    }
    if (withBody_.empty()) return;
    entries_.ForEachLive([](Entry& entry) { entry.box = entry.collider->ComputeWorldBox(); });
    for (const std::uint32_t a : withBody_) {
        const Entry& first = *entries_.AtIndex(a);
        for (std::uint32_t b = 0; b < entries_.SlotCount(); ++b) {
            const Entry* found = entries_.AtIndex(b);
            // first.body is not null here, so equal bodies mean two parts of one body, and a
            // collider without a body still passes.
            if (b == a || found == nullptr || found->body == first.body) continue;
            const Entry& second = *found;
            // Two bodies' colliders meet twice in this loop; count the pair once.
            if (second.body != nullptr && b < a) continue;
            if (!first.collider->isTrigger && !second.collider->isTrigger) continue;
            if (Overlaps(first.box, second.box)) current_.push_back(PairKey(a, b));
        }
    }
    std::sort(current_.begin(), current_.end());
}

void Physics::Dispatch() {
    events_.clear();
    // Pairs in current_ but not in previous_ are new; both lists are sorted.
    auto before = previous_.begin();
    // For example, previous {3, 7} against current {3, 5, 7} leaves only 5 as new. Events are
    // gathered before any is sent because receivers can remove keys from both lists.
    for (const std::uint64_t key : current_) {
        while (before != previous_.end() && *before < key) ++before;
        if (before != previous_.end() && *before == key) continue;
        auto a = static_cast<std::uint32_t>(key >> 32);
        auto b = static_cast<std::uint32_t>(key);
        if (entries_.AtIndex(a)->body == nullptr) std::swap(a, b);  // the moving side hears first
        events_.push_back({entries_.IdAt(a), entries_.IdAt(b)});
    }
    // Receivers may disable colliders (even the other side); each call checks both still exist.
    const auto alive = [](SlotId slot) { return entries_.IsAlive(slot); };
    const auto send = [](GameObject& receiver, Collider& other) {
        const auto& components = receiver.Components();
        for (std::size_t i = 0; i < components.size(); ++i) {
            if (!components[i]->IsPendingDestroy()) components[i]->OnTriggerEnter(other);
        }
    };
    for (std::size_t e = 0; e < events_.size(); ++e) {
        const Event event = events_[e];
        for (int side = 0; side < 2; ++side) {
            const SlotId self = side == 0 ? event.a : event.b;
            const SlotId other = side == 0 ? event.b : event.a;
            // Losing either side ends the event for both, so a first receiver that disables its
            // own collider also keeps the other side from hearing.
            if (!alive(self) || !alive(other)) break;
            Collider& selfCollider = *entries_.Find(self)->collider;
            Collider& otherCollider = *entries_.Find(other)->collider;
            Rigidbody* body = entries_.Find(self)->body;
            send(selfCollider.gameObject(), otherCollider);
            // A collider on a child object reports to the body's object as well. The first send
            // may have disabled a side, hence the second check.
            if (body != nullptr && &body->gameObject() != &selfCollider.gameObject() && alive(self) && alive(other)) {
                send(body->gameObject(), otherCollider);
            }
        }
    }
}

}  // namespace engine
