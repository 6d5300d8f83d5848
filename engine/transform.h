/*
 * Declares a node of the scene tree, with local values stored in fields and world values derived
 * from them on request. The local accessors touch only this object's fields, while the world ones
 * go through the parents on each call. The tree is held in raw pointers that own nothing, and the
 * order of children_ is the sibling order.
 */
#pragma once
// Position, rotation and scale of a scene object, relative to its parent.
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace engine {

class GameObject;

// Whether a move or turn follows the object's own axes or the world's.
enum class Space { Self, World };

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    // Not copyable, because the parent's list and the children's parent_ hold this object's
    // address.
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    [[nodiscard]] GameObject& gameObject() const { return *owner_; }

    [[nodiscard]] Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) { localPosition_ = p; }
    [[nodiscard]] Quaternion localRotation() const { return localRotation_; }
    // Normalised because repeated products of rotations drift away from unit length.
    void SetLocalRotation(Quaternion q) { localRotation_ = q.Normalized(); }
    [[nodiscard]] Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { localRotation_ = Quaternion::Euler(e); }
    [[nodiscard]] Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) { localScale_ = s; }

    [[nodiscard]] Vector3 position() const;
    void SetPosition(Vector3 world);
    [[nodiscard]] Quaternion rotation() const;
    void SetRotation(Quaternion world);
    [[nodiscard]] Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    // The product of the scales up the chain, axis by axis; rotations in between play no part in
    // it.
    [[nodiscard]] Vector3 lossyScale() const;

    [[nodiscard]] Vector3 forward() const { return rotation() * Vector3::forward(); }
    [[nodiscard]] Vector3 right() const { return rotation() * Vector3::right(); }
    [[nodiscard]] Vector3 up() const { return rotation() * Vector3::up(); }

    [[nodiscard]] Vector3 TransformPoint(Vector3 local) const;
    [[nodiscard]] Vector3 InverseTransformPoint(Vector3 world) const;
    // Rotation only: position and scale are left out, so a direction keeps its length, unlike a
    // point passed to TransformPoint.
    [[nodiscard]] Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }

    void Translate(Vector3 delta, Space relativeTo = Space::Self);
    void Rotate(Vector3 eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(Vector3 axis, float degrees, Space relativeTo = Space::Self);

    [[nodiscard]] Transform* parent() const { return parent_; }
    // Re-parents; with worldPositionStays the world position, rotation and scale are kept.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    [[nodiscard]] int childCount() const { return static_cast<int>(children_.size()); }
    // The child at `index`, or nullptr when out of range.
    [[nodiscard]] Transform* GetChild(int index) const;
    [[nodiscard]] int GetSiblingIndex() const;
    // Moves this object to `index` among its siblings (clamped).
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // The direct child called `name`, or nullptr.
    [[nodiscard]] Transform* Find(std::string_view name) const;
    // The topmost ancestor, or this object itself when it has no parent.
    [[nodiscard]] Transform& root();
    [[nodiscard]] bool IsChildOf(const Transform& other) const;
    // The live list, not a copy: re-parenting or reordering a child while walking it invalidates
    // the iterators.
    [[nodiscard]] const std::vector<Transform*>& Children() const { return children_; }

private:
    // Set from a reference and not changed afterwards, so it is used without a null check.
    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_;
    Quaternion localRotation_;
    // Starts at one on each axis, since a zero would flatten the object and everything beneath it.
    Vector3 localScale_{1, 1, 1};
};

}  // namespace engine
