/*
 * Runs tweens on a fixed 60 Hz frame loop and checks the values they write to transforms midway
 * and at the end. A tween is started by a Tweens call, adjusted through the chained setters, and
 * advanced by each frame until it ends or is killed. Completion callbacks run at a normal end and
 * may start further tweens.
 */
#include <cmath>

#include "engine/game_object.h"
#include "engine/tween.h"
#include "tests/support/engine_test.h"

namespace {

using engine::Ease;
using engine::FrameLoop;
using engine::GameObject;
using engine::Tweens;
using engine::Vector3;

class TweenTest : public EngineTest {};

TEST(Easing, SamplesOfEachCurve) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75, and OutCubic is 1 - 0.125 = 0.875. InOutQuad at 0.25
    // is 2 * 0.0625 = 0.125. A time of 2 is clamped to the end of the curve.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f}, {Ease::OutQuad, 0.5f, 0.75f}, {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::Default, 0.5f, 0.75f}, {Ease::InQuad, 0.5f, 0.25f},  {Ease::OutCubic, 0.0f, 0.0f},
        {Ease::OutCubic, 1.0f, 1.0f}, {Ease::Linear, 2.0f, 1.0f},   {Ease::InOutQuad, 0.25f, 0.125f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(engine::Evaluate(c.ease, c.t), c.expected, 1e-6f) << static_cast<int>(c.ease) << " at " << c.t;
    }
}

TEST_F(TweenTest, MoveReachesItsEndValueExactlyAndCallsCompletionOnce) {
    GameObject& o = GameObject::Create("o");
    int completions = 0;
    Tweens::Move(o.transform(), {3, 4, 5}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    FrameLoop::RunFrames(30);
    EXPECT_NEAR(o.transform().position().x, 1.5f, 1e-4f);
    // The run goes ten frames past the end, which would show an overshoot or a second completion.
    // The position is compared exactly, so the last step has to write the end value itself.
    FrameLoop::RunFrames(40);
    EXPECT_EQ(o.transform().position(), (Vector3{3, 4, 5}));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, OneAxisTweensLeaveTheOtherAxesToOthers) {
    GameObject& o = GameObject::Create("o");
    o.transform().SetPosition({1, 1, 1});
    Tweens::MoveY(o.transform(), 2.0f, 0.5f).SetEase(Ease::OutCubic);
    Tweens::MoveZ(o.transform(), -1.0f, 0.5f).SetEase(Ease::Linear);
    // Fifteen frames are half of 0.5 s: y has covered 0.875 of its way, and z is midway between 1
    // and -1.
    FrameLoop::RunFrames(15);
    EXPECT_NEAR(o.transform().position().y, 1.0f + engine::Evaluate(Ease::OutCubic, 0.5f), 1e-4f);
    EXPECT_NEAR(o.transform().position().z, 0.0f, 1e-4f);
    FrameLoop::RunFrames(20);
    EXPECT_EQ(o.transform().position(), (Vector3{1, 2, -1}));
}

TEST_F(TweenTest, LocalMoveAndScaleWorkInTheParentSpace) {
    GameObject& parent = GameObject::Create("parent");
    parent.transform().SetPosition({10, 0, 0});
    GameObject& child = GameObject::Create("child", &parent.transform());
    Tweens::LocalMoveX(child.transform(), 2.0f, 0.25f);
    Tweens::Scale(child.transform(), 3.0f, 0.25f);
    // The parent stands at x = 10, so a local end of 2 is 12 in the world.
    FrameLoop::RunFrames(20);
    EXPECT_EQ(child.transform().localPosition(), (Vector3{2, 0, 0}));
    EXPECT_EQ(child.transform().position(), (Vector3{12, 0, 0}));
    EXPECT_EQ(child.transform().localScale(), (Vector3{3, 3, 3}));
}

TEST_F(TweenTest, DelayCapturesTheStartWhenTheTweenBegins) {
    GameObject& o = GameObject::Create("o");
    Tweens::MoveX(o.transform(), 10.0f, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
    FrameLoop::RunFrames(15);
    // The object is moved while the delay still runs, and the tween must start from 5. A start
    // taken at creation would give 2.5 below instead of 6.25.
    o.transform().SetPosition({5, 0, 0});
    FrameLoop::RunFrames(30);  // 0.5 s of delay, then 0.25 s of motion
    // One frame of motion is 5/60, about 0.083, so the tolerance allows for a single frame of
    // difference at the start.
    EXPECT_NEAR(o.transform().position().x, 5.0f + 5.0f * 0.25f, 0.1f);
}

TEST_F(TweenTest, JumpHopsAboveTheLineAndLandsOnTheEnd) {
    GameObject& o = GameObject::Create("o");
    // Two hops in one second take 0.5 s each, so the first peaks at frame 15, when z has covered a
    // quarter of 6.
    Tweens::Jump(o.transform(), {0, 0, 6}, 2.0f, 2, 1.0f).SetEase(Ease::Linear);
    FrameLoop::RunFrames(15);  // middle of the first hop
    EXPECT_NEAR(o.transform().position().y, 2.0f, 0.01f);
    EXPECT_NEAR(o.transform().position().z, 1.5f, 0.01f);
    FrameLoop::RunFrames(15);  // between the hops
    EXPECT_NEAR(o.transform().position().y, 0.0f, 0.01f);
    FrameLoop::RunFrames(40);
    EXPECT_EQ(o.transform().position(), (Vector3{0, 0, 6}));
}

TEST_F(TweenTest, KillStopsEveryTweenOfTheObjectWithoutCompletion) {
    GameObject& o = GameObject::Create("o");
    GameObject& other = GameObject::Create("other");
    bool completed = false;
    Tweens::MoveX(o.transform(), 5, 1).OnComplete([&] { completed = true; });
    Tweens::Scale(o.transform(), 2, 1);
    Tweens::MoveX(other.transform(), 5, 1);
    FrameLoop::RunFrames(10);
    // The returned count covers the move and the scale of this object. The other object's tween is
    // left running and reaches 5.
    EXPECT_EQ(Tweens::Kill(o), 2);
    const Vector3 stopped = o.transform().position();
    FrameLoop::RunFrames(100);
    EXPECT_EQ(o.transform().position(), stopped);
    EXPECT_FALSE(completed);
    EXPECT_EQ(other.transform().position().x, 5.0f);
}

TEST_F(TweenTest, DestroyedTargetEndsItsTweenAndCompletionsMayChainTweens) {
    GameObject& doomed = GameObject::Create("doomed");
    Tweens::MoveX(doomed.transform(), 5, 1);
    // The target goes before a frame has run, so its tween has to be dropped without reaching its
    // end.
    engine::Destroy(doomed);
    GameObject& o = GameObject::Create("o");
    int legs = 0;
    // The callback captures itself and the counter by reference, so the whole chain must finish
    // inside this test. The first two calls start moves to 1 and 2, and the third only counts.
    std::function<void()> leg = [&] {
        if (++legs < 3) Tweens::MoveX(o.transform(), static_cast<float>(legs), 0.1f).OnComplete(leg);
    };
    Tweens::MoveX(o.transform(), 0, 0.1f).OnComplete(leg);
    FrameLoop::RunFrames(60);
    EXPECT_EQ(legs, 3);
    EXPECT_EQ(o.transform().position().x, 2.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

}  // namespace
