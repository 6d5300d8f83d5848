#pragma once
// Motions over time: move, local move (whole vector or one axis), jump and scale, with an
// easing, a delay and a completion callback. Tweens run on game time after the routines of a
// frame; a tween whose object was destroyed ends silently. Records are pooled: starting a tween
// in a running level does not touch the heap (a callback small enough for std::function's
// inline buffer, such as a lambda capturing `this`, included).
//
//   engine::Tweens::MoveY(transform(), 3.0f, 1.0f).SetEase(engine::Ease::OutCubic).OnComplete([this] { Land(); });
//   engine::Tweens::Kill(gameObject());
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"

namespace engine {

class Transform;
class GameObject;

enum class Ease : std::uint8_t { Linear, OutQuad, OutCubic, InQuad, InCubic, InOutQuad, InOutCubic, Default };

// The easing curve at t in [0, 1]; Default is OutQuad.
[[nodiscard]] float Evaluate(Ease ease, float t);

class Tween {
public:
    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    Tween& OnComplete(std::function<void()> callback);
    [[nodiscard]] std::uint64_t Id() const { return id_; }

private:
    friend class Tweens;
    enum class Kind : std::uint8_t { Move, LocalMove, Scale, Jump, LocalJump };
    std::uint64_t id_ = 0;
    Handle<GameObject> target_;
    Transform* transform_ = nullptr;
    Kind kind_ = Kind::Move;
    std::uint8_t axes_ = 0b111;  // which of x, y, z the tween drives
    Ease ease_ = Ease::Default;
    bool started_ = false;
    bool active_ = false;
    float delay_ = 0;
    float duration_ = 0;
    float elapsed_ = 0;
    float jumpPower_ = 0;
    int numJumps_ = 1;
    Vector3 from_;
    Vector3 to_;
    std::function<void()> onComplete_;
};

class Tweens {
public:
    static Tween& Move(Transform& t, Vector3 to, float duration);
    static Tween& MoveX(Transform& t, float to, float duration);
    static Tween& MoveY(Transform& t, float to, float duration);
    static Tween& MoveZ(Transform& t, float to, float duration);
    static Tween& LocalMove(Transform& t, Vector3 to, float duration);
    static Tween& LocalMoveX(Transform& t, float to, float duration);
    static Tween& LocalMoveY(Transform& t, float to, float duration);
    static Tween& LocalMoveZ(Transform& t, float to, float duration);
    // Hops `numJumps` times up to `jumpPower` above the straight line to `to`.
    static Tween& Jump(Transform& t, Vector3 to, float jumpPower, int numJumps, float duration);
    static Tween& LocalJump(Transform& t, Vector3 to, float jumpPower, int numJumps, float duration);
    static Tween& Scale(Transform& t, Vector3 to, float duration);
    static Tween& Scale(Transform& t, float to, float duration) { return Scale(t, Vector3{to, to, to}, duration); }

    // Stops every tween of the object (without calling completions). Returns how many.
    static int Kill(const GameObject& object, bool complete = false);
    static int Kill(const Transform& transform, bool complete = false);
    [[nodiscard]] static bool IsTweening(const GameObject& object);
    [[nodiscard]] static int ActiveCount();

    // Frame loop only.
    static void Update(float deltaTime);
    static void Clear();

private:
    static Tween& Begin(Transform& t, Tween::Kind kind, std::uint8_t axes, Vector3 to, float duration);
    static void Apply(Tween& tween, float eased);
    static void Capture(Tween& tween);

    static inline std::vector<Tween*> active_;
    static inline std::vector<Tween*> free_;
    static inline std::vector<std::vector<Tween>> blocks_;
    static inline std::uint64_t nextId_ = 1;
};

}  // namespace engine
