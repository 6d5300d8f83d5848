/*
 * Moves, scales and hops transforms toward a target value over time, using pooled records. A
 * starter method fills a record through Begin and returns it, so the caller can chain ease, delay
 * and callback before Update next runs. Update runs down the delay, captures the start value,
 * eases the elapsed fraction, writes it through Apply and then calls the completion. Finished or
 * killed records stay in the active list, marked inactive, until the closing pass of Update or
 * Clear returns them to the free list.
 */
#include "engine/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"

namespace engine {

float Evaluate(Ease ease, float t) {
    t = mathf::Clamp01(t);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::Default:
        // Fast start, soft landing: t = 0.5 already gives 1 - 0.5 * 0.5 = 0.75.
        case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::OutCubic: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InQuad: return t * t;
        case Ease::InCubic: return t * t * t;
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InOutCubic: {
            // Both halves meet at 0.5: 4 * 0.125 on this side, 1 - 4 * 0.125 on the other.
            if (t < 0.5f) return 4.0f * t * t * t;
            const float u = 1.0f - t;
            return 1.0f - 4.0f * u * u * u;
        }
    }
    // Reached only by a value outside the enum, which then moves linearly.
    return t;
}

Tween& Tween::SetEase(Ease ease) {
    ease_ = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    delay_ = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    onComplete_ = std::move(callback);
    return *this;
}

// Takes a record from the pool and resets every field except from_, which Capture fills when the
// motion starts. A reused record gets a new id.
Tween& Tweens::Begin(Transform& t, Tween::Kind kind, std::uint8_t axes, Vector3 to, float duration) {
    if (free_.empty()) {
        constexpr std::size_t kBlock = 64;
        blocks_.emplace_back(kBlock);
        // Growing blocks_ moves the inner vectors but not their elements, so the pointers in free_
        // and active_ stay valid.
        for (Tween& tween : blocks_.back()) free_.push_back(&tween);
    }
    Tween* tween = free_.back();
    free_.pop_back();
    tween->id_ = nextId_++;
    // The handle tells whether the object still exists; the raw transform pointer may be used only
    // after that check.
    tween->target_ = Handle<GameObject>(&t.gameObject());
    tween->transform_ = &t;
    tween->kind_ = kind;
    tween->axes_ = axes;
    tween->ease_ = Ease::Default;
    tween->started_ = false;
    tween->active_ = true;
    tween->delay_ = 0;
    tween->duration_ = std::max(0.0f, duration);
    tween->elapsed_ = 0;
    tween->jumpPower_ = 0;
    tween->numJumps_ = 1;
    tween->to_ = to;
    tween->onComplete_ = nullptr;
    active_.push_back(tween);
    return *tween;
}

Tween& Tweens::Move(Transform& t, Vector3 to, float d) { return Begin(t, Tween::Kind::Move, 0b111, to, d); }
// Bits 0, 1 and 2 of the mask select x, y and z. Apply ignores the zeros passed for the other
// axes.
Tween& Tweens::MoveX(Transform& t, float to, float d) { return Begin(t, Tween::Kind::Move, 0b001, {to, 0, 0}, d); }
Tween& Tweens::MoveY(Transform& t, float to, float d) { return Begin(t, Tween::Kind::Move, 0b010, {0, to, 0}, d); }
Tween& Tweens::MoveZ(Transform& t, float to, float d) { return Begin(t, Tween::Kind::Move, 0b100, {0, 0, to}, d); }
Tween& Tweens::LocalMove(Transform& t, Vector3 to, float d) { return Begin(t, Tween::Kind::LocalMove, 0b111, to, d); }
Tween& Tweens::LocalMoveX(Transform& t, float to, float d) {
    return Begin(t, Tween::Kind::LocalMove, 0b001, {to, 0, 0}, d);
}
Tween& Tweens::LocalMoveY(Transform& t, float to, float d) {
    return Begin(t, Tween::Kind::LocalMove, 0b010, {0, to, 0}, d);
}
Tween& Tweens::LocalMoveZ(Transform& t, float to, float d) {
    return Begin(t, Tween::Kind::LocalMove, 0b100, {0, 0, to}, d);
}
Tween& Tweens::Scale(Transform& t, Vector3 to, float d) { return Begin(t, Tween::Kind::Scale, 0b111, to, d); }

Tween& Tweens::Jump(Transform& t, Vector3 to, float jumpPower, int numJumps, float d) {
    Tween& tween = Begin(t, Tween::Kind::Jump, 0b111, to, d);
    tween.jumpPower_ = jumpPower;
    // With zero hops the phase in Apply would stay 0 and the arc would be flat.
    tween.numJumps_ = std::max(1, numJumps);
    return tween;
}

Tween& Tweens::LocalJump(Transform& t, Vector3 to, float jumpPower, int numJumps, float d) {
    Tween& tween = Begin(t, Tween::Kind::LocalJump, 0b111, to, d);
    tween.jumpPower_ = jumpPower;
    tween.numJumps_ = std::max(1, numJumps);
    return tween;
}

// Runs when the delay is over, not when the tween is created, so the motion starts from wherever
// the object is by then.
void Tweens::Capture(Tween& tween) {
    Transform& t = *tween.transform_;
    switch (tween.kind_) {
        case Tween::Kind::Move:
        case Tween::Kind::Jump: tween.from_ = t.position(); break;
        case Tween::Kind::LocalMove:
        case Tween::Kind::LocalJump: tween.from_ = t.localPosition(); break;
        case Tween::Kind::Scale: tween.from_ = t.localScale(); break;
    }
}

void Tweens::Apply(Tween& tween, float eased) {
    Transform& t = *tween.transform_;
    // Reads the present value first, so axes outside the mask keep what others wrote; MoveX and
    // MoveY can run together on one transform.
    Vector3 current;
    switch (tween.kind_) {
        case Tween::Kind::Move:
        case Tween::Kind::Jump: current = t.position(); break;
        case Tween::Kind::LocalMove:
        case Tween::Kind::LocalJump: current = t.localPosition(); break;
        case Tween::Kind::Scale: current = t.localScale(); break;
    }
    const Vector3 value = Vector3::Lerp(tween.from_, tween.to_, eased);
    if ((tween.axes_ & 0b001) != 0) current.x = value.x;
    if ((tween.axes_ & 0b010) != 0) current.y = value.y;
    if ((tween.axes_ & 0b100) != 0) current.z = value.z;
    if (tween.kind_ == Tween::Kind::Jump || tween.kind_ == Tween::Kind::LocalJump) {
        const float phase = eased * static_cast<float>(tween.numJumps_);
        // f is the fraction of the current hop, and 4f(1 - f) peaks at 1 when f = 0.5. With two
        // hops, eased 0.25 gives phase 0.5 and the full jumpPower; at the end the hop adds
        // nothing.
        const float f = eased >= 1.0f ? 0.0f : phase - std::floor(phase);
        current.y += tween.jumpPower_ * 4.0f * f * (1.0f - f);
    }
    switch (tween.kind_) {
        case Tween::Kind::Move:
        case Tween::Kind::Jump: t.SetPosition(current); break;
        case Tween::Kind::LocalMove:
        case Tween::Kind::LocalJump: t.SetLocalPosition(current); break;
        case Tween::Kind::Scale: t.SetLocalScale(current); break;
    }
}

void Tweens::Update(float deltaTime) {
    const std::size_t count = active_.size();  // tweens started by callbacks begin next frame
    for (std::size_t i = 0; i < count; ++i) {
        // Indexed afresh each pass because a callback may grow active_; the record itself does not
        // move.
        Tween& tween = *active_[i];
        if (!tween.active_) continue;
        if (!tween.target_) {
            tween.active_ = false;
            continue;
        }
        float dt = deltaTime;
        if (tween.delay_ > 0) {
            tween.delay_ -= dt;
            if (tween.delay_ > 0) continue;
            // Time left over after the delay counts toward the motion: a delay of 0.25 and a frame
            // of 0.5 leave dt = 0.25.
            dt = -tween.delay_;
            tween.delay_ = 0;
        }
        if (!tween.started_) {
            tween.started_ = true;
            Capture(tween);
        }
        tween.elapsed_ += dt;
        // A zero duration is done at once and jumps straight to the end value.
        const bool done = tween.elapsed_ >= tween.duration_;
        const float linear = done || tween.duration_ <= 0 ? 1.0f : tween.elapsed_ / tween.duration_;
        Apply(tween, done ? 1.0f : Evaluate(tween.ease_, linear));
        if (done) {
            // Marked inactive before the callback, so IsTweening no longer counts this tween there
            // and Kill skips it.
            tween.active_ = false;
            if (tween.onComplete_) {
                auto callback = std::move(tween.onComplete_);
                tween.onComplete_ = nullptr;
                callback();
            }
        }
    }
    // Compacts in place and keeps the order. It covers the whole list, so tweens started by
    // callbacks are kept too.
    std::size_t out = 0;
    for (std::size_t i = 0; i < active_.size(); ++i) {
        if (active_[i]->active_) {
            active_[out++] = active_[i];
        } else {
            // Drops the callback of a tween that ended without calling it, so the pool does not
            // hold on to its captures.
            active_[i]->onComplete_ = nullptr;
            free_.push_back(active_[i]);
        }
    }
    active_.resize(out);
}

// Only marks records inactive, which keeps the list intact when called from a callback inside
// Update. Tweens that a completion starts on the same object are reached by this loop as well, and
// are killed and counted.
int Tweens::Kill(const GameObject& object, bool complete) {
    int killed = 0;
    for (std::size_t i = 0; i < active_.size(); ++i) {  // completions may start tweens
        Tween* tween = active_[i];
        if (!tween->active_ || tween->target_.Get() != &object) continue;
        tween->active_ = false;
        ++killed;
        if (complete) {
            // A tween still in its delay has a from_ left by the record's earlier use.
            if (!tween->started_) Capture(*tween);
            Apply(*tween, 1.0f);
            if (auto callback = std::move(tween->onComplete_)) callback();
        }
        tween->onComplete_ = nullptr;
    }
    return killed;
}

int Tweens::Kill(const Transform& transform, bool complete) { return Kill(transform.gameObject(), complete); }

// Tweens still waiting out their delay count as well.
bool Tweens::IsTweening(const GameObject& object) {
    return std::any_of(active_.begin(), active_.end(),
                       [&](const Tween* t) { return t->active_ && t->target_.Get() == &object; });
}

int Tweens::ActiveCount() {
    // The list size would be too high, since killed records stay in it until the next Update.
    return static_cast<int>(std::count_if(active_.begin(), active_.end(), [](const Tween* t) { return t->active_; }));
}

// Calls no completions and keeps the blocks for reuse.
void Tweens::Clear() {
    for (Tween* tween : active_) {
        tween->active_ = false;
        tween->onComplete_ = nullptr;
        free_.push_back(tween);
    }
    active_.clear();
}

}  // namespace engine
