/*
 * Checks how an Animator moves through the states of its controller as frames pass: clip time,
 * triggers, clip-end callbacks and transitions. The tests set up a controller, attach an Animator
 * to a new object and then alternate calls on it with engine frames. Play takes effect at once,
 * while a trigger is acted on in a later frame, so the number of frames between calls matters.
 * Expected times are frame counts turned into seconds and divided by the clip length, so a change
 * to a length means working them out again.
 */
#include "engine/animator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "tests/support/engine_test.h"

namespace {

using engine::Animator;
using engine::AnimatorController;

// Frames run at 1/60 s; clip lengths are chosen so that no clip ends exactly on a frame.
class AnimatorTest : public EngineTest {
protected:
    static std::shared_ptr<AnimatorController> CharacterController() {
        auto c = std::make_shared<AnimatorController>();
        // A state is its name, its clip length in seconds and whether it loops. No transition
        // leads to "Spin", so only Play reaches it.
        c->states = {
            {"Idle", 0.56f, false}, {"Jump", 0.46f, false}, {"JumpArcobatic", 0.36f, false}, {"Spin", 0.26f, true}};
        // A transition is source, trigger and target. An empty source matches any current state,
        // so "Jump" and "Idle" can always be entered, but "JumpArcobatic" only from "Jump".
        c->transitions = {{"", "Jump", "Jump"}, {"Jump", "JumpArcobatic", "JumpArcobatic"}, {"", "Idle", "Idle"}};
        c->defaultState = "Idle";
        return c;
    }

    // The object name "Body" appears in the error texts checked further down. The reference is to
    // a component held by the object, so it is good only as long as that object exists.
    Animator& MakeAnimator(std::shared_ptr<AnimatorController> controller = CharacterController()) {
        auto& object = engine::GameObject::Create("Body");
        return object.AddComponent<Animator>(std::move(controller));
    }
};

TEST_F(AnimatorTest, StartsInTheDefaultStateAndAdvancesWithFrameTimeAndSpeed) {
    Animator& animator = MakeAnimator();
    EXPECT_EQ(animator.currentStateName(), "Idle");
    engine::FrameLoop::RunFrames(11);
    EXPECT_NEAR(animator.normalizedTime(), 11.0f / 60.0f / 0.56f, 1e-4f);

    animator.speed = 2;
    engine::FrameLoop::RunFrames(10);
    // At speed 2 the ten frames count as twenty, which makes 11 + 20 = 31 frames of clip time,
    // about 0.92 of the clip.
    EXPECT_NEAR(animator.normalizedTime(), 31.0f / 60.0f / 0.56f, 1e-4f);
    // Two more frames at double speed reach 35/60 = 0.583 s, past the 0.56 s length, so the value
    // is held at 1.
    engine::FrameLoop::RunFrames(2);
    EXPECT_FLOAT_EQ(animator.normalizedTime(), 1.0f) << "a clip that does not loop stops at its end";

    animator.Play("Spin");
    animator.speed = 0;
    engine::FrameLoop::RunFrames(5);
    EXPECT_EQ(animator.currentStateName(), "Spin");
    EXPECT_FLOAT_EQ(animator.normalizedTime(), 0.0f);
    // A negative speed must not take the clip to a time before its start.
    animator.speed = -1;
    engine::FrameLoop::RunFrames(5);
    EXPECT_FLOAT_EQ(animator.normalizedTime(), 0.0f);
}

TEST_F(AnimatorTest, PlayRestartsTheClipFromItsStart) {
    Animator& animator = MakeAnimator();
    animator.Play("Jump");
    engine::FrameLoop::RunFrames(10);
    EXPECT_GT(animator.normalizedTime(), 0.3f);
    // Playing the state that is already current is not ignored; it goes back to time 0 without
    // waiting for a frame.
    animator.Play("Jump");
    EXPECT_EQ(animator.currentStateName(), "Jump");
    EXPECT_FLOAT_EQ(animator.normalizedTime(), 0.0f);
}

TEST_F(AnimatorTest, TriggerStaysSetUntilATransitionConsumesIt) {
    Animator& animator = MakeAnimator();
    // "JumpArcobatic" only leads out of "Jump": from "Idle" it waits.
    animator.SetTrigger("JumpArcobatic");
    engine::FrameLoop::RunFrames(3);
    EXPECT_EQ(animator.currentStateName(), "Idle");
    EXPECT_TRUE(animator.IsTriggerSet("JumpArcobatic"));

    // Both triggers are now pending. The first frame takes "Jump" and the second takes
    // "JumpArcobatic", so the waiting trigger is not used up in the same frame that makes it
    // usable.
    animator.SetTrigger("Jump");
    engine::FrameLoop::RunFrames(1);
    EXPECT_EQ(animator.currentStateName(), "Jump");
    EXPECT_FALSE(animator.IsTriggerSet("Jump"));
    engine::FrameLoop::RunFrames(1);
    EXPECT_EQ(animator.currentStateName(), "JumpArcobatic");
    EXPECT_FALSE(animator.IsTriggerSet("JumpArcobatic"));

    // "Jump" may be entered from any state, so without the reset the next frame would have taken
    // it.
    animator.SetTrigger("Jump");
    animator.ResetTrigger("Jump");
    engine::FrameLoop::RunFrames(2);
    EXPECT_EQ(animator.currentStateName(), "JumpArcobatic");
}

TEST_F(AnimatorTest, ClipEndEventsFireOncePerClipAndEveryLoop) {
    Animator& animator = MakeAnimator();
    int idleEnds = 0;
    int spinEnds = 0;
    animator.OnClipEnd("Idle", [&] { ++idleEnds; });
    animator.OnClipEnd("Spin", [&] { ++spinEnds; });
    engine::FrameLoop::RunFrames(33);  // 0.55 s of 0.56 s
    EXPECT_EQ(idleEnds, 0);
    // The 34th frame brings the time to 0.567 s, just past the end at 0.56 s.
    engine::FrameLoop::RunFrames(1);
    EXPECT_EQ(idleEnds, 1);
    EXPECT_FLOAT_EQ(animator.normalizedTime(), 1.0f);
    engine::FrameLoop::RunFrames(60);
    EXPECT_EQ(idleEnds, 1) << "a finished clip that does not loop holds its last frame";

    animator.Play("Spin");
    engine::FrameLoop::RunFrames(70);  // 1.167 s of a 0.26 s loop: four ends
    EXPECT_EQ(spinEnds, 4);
    // For a looping clip the whole loops are counted in: 1.167 / 0.26 is about 4.49, and the value
    // does not wrap back to 0.49.
    EXPECT_NEAR(animator.normalizedTime(), 70.0f / 60.0f / 0.26f, 1e-3f);
}

// Clip-end events firing triggers make the character loop idle -> jump -> acrobatic -> idle.
TEST_F(AnimatorTest, ClipEndEventsDriveALoopOfStates) {
    Animator& animator = MakeAnimator();
    animator.OnClipEnd("Idle", [&] { animator.SetTrigger("Jump"); });
    animator.OnClipEnd("Jump", [&] { animator.SetTrigger("JumpArcobatic"); });
    animator.OnClipEnd("JumpArcobatic", [&] { animator.SetTrigger("Idle"); });
    // Starts with the default state, because the loop below records only changes.
    std::vector<std::string> visited{animator.currentStateName()};
    for (int frame = 0; frame < 180; ++frame) {
        engine::FrameLoop::Tick();
        // Looking once per frame is enough here, since these states last many frames; a state
        // entered and left within one frame would be missed.
        if (animator.currentStateName() != visited.back()) visited.push_back(animator.currentStateName());
    }
    // 34 + 28 + 22 frames per round (a trigger set at a clip end is taken the next frame): two
    // rounds and the start of a third in 180 frames.
    const std::vector<std::string> expected{"Idle", "Jump", "JumpArcobatic", "Idle", "Jump", "JumpArcobatic", "Idle"};
    EXPECT_EQ(visited, expected);
}

TEST_F(AnimatorTest, TransitionWithoutTriggerIsTakenAtTheClipEnd) {
    auto controller = std::make_shared<AnimatorController>();
    controller->states = {{"Stand", 1.0f, true}, {"Break", 0.21f, false}, {"Broken", 1.0f, false}};
    // An empty trigger together with a source state means that the transition is taken when the
    // source clip ends.
    controller->transitions = {{"", "Collision", "Break"}, {"Break", "", "Broken"}};
    Animator& animator = MakeAnimator(controller);
    EXPECT_EQ(animator.currentStateName(), "Stand") << "without a default state the first state is entered";
    animator.SetTrigger("Collision");
    // The frame that takes the trigger already advances the new clip, so eleven frames give 0.183
    // s of the 0.21 s "Break" clip.
    engine::FrameLoop::RunFrames(11);
    EXPECT_EQ(animator.currentStateName(), "Break");
    engine::FrameLoop::RunFrames(2);
    EXPECT_EQ(animator.currentStateName(), "Broken");
    // Thirteen frames are 0.2167 s, which leaves 0.0067 s for "Broken". Its length is 1 s, so
    // normalized time equals seconds here.
    EXPECT_NEAR(animator.normalizedTime(), 13.0f / 60.0f - 0.21f, 1e-4f)
        << "the next clip starts where the last one ended";
}

TEST_F(AnimatorTest, ChainedClipsKeepTimeAcrossFrames) {
    auto controller = std::make_shared<AnimatorController>();
    // Three frames also make 0.05 s, so rounding decides which frame sees the clip end. The test
    // therefore looks only after seven frames, well past both ends.
    controller->states = {{"A", 0.05f, false}, {"B", 0.05f, false}, {"C", 1.0f, false}};
    controller->transitions = {{"A", "", "B"}, {"B", "", "C"}};
    Animator& animator = MakeAnimator(controller);
    std::vector<std::string> ended;
    animator.OnClipEnd("A", [&] { ended.push_back("A"); });
    animator.OnClipEnd("B", [&] { ended.push_back("B"); });
    engine::FrameLoop::RunFrames(7);  // A ends at 0.05 s, B at 0.1 s, C has played the remaining 1/60 s
    EXPECT_EQ(ended, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(animator.currentStateName(), "C");
    EXPECT_NEAR(animator.normalizedTime(), 7.0f / 60.0f - 0.1f, 1e-4f);
}

TEST_F(AnimatorTest, ACallbackThatPlaysAnotherStateWins) {
    auto controller = std::make_shared<AnimatorController>();
    controller->states = {{"Break", 0.11f, false}, {"Broken", 1.0f, false}, {"Dust", 1.0f, false}};
    controller->transitions = {{"Break", "", "Broken"}};
    Animator& animator = MakeAnimator(controller);
    // The callback runs at the clip end that would also lead to "Broken". The state it picks with
    // Play has to stay, so the automatic transition must not be applied on top of it.
    animator.OnClipEnd("Break", [&] { animator.Play("Dust"); });
    engine::FrameLoop::RunFrames(7);
    EXPECT_EQ(animator.currentStateName(), "Dust");
}

TEST_F(AnimatorTest, ReactivatedObjectStartsOverInTheDefaultState) {
    Animator& animator = MakeAnimator();
    animator.SetTrigger("Jump");
    engine::FrameLoop::RunFrames(1);
    // From "Jump" this trigger would be taken in the next frame. Deactivating the object first
    // means it is still pending when the animator starts over, and it has to be cleared.
    animator.SetTrigger("JumpArcobatic");
    animator.gameObject().SetActive(false);
    engine::FrameLoop::RunFrames(1);
    animator.gameObject().SetActive(true);
    // The reset happens during SetActive(true); no frame is needed before the default state shows.
    EXPECT_EQ(animator.currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(animator.normalizedTime(), 0.0f);
    EXPECT_FALSE(animator.IsTriggerSet("JumpArcobatic"));
}

TEST_F(AnimatorTest, UnknownNamesAreReportedAndChangeNothing) {
    engine::LogCapture log;
    Animator& animator = MakeAnimator();
    // Leaves the default state first, so a wrong fallback to "Idle" on an unknown name would be
    // noticed.
    animator.Play("Jump");
    animator.Play("Fly");
    animator.SetTrigger("Fly");
    EXPECT_EQ(animator.currentStateName(), "Jump");
    EXPECT_TRUE(log.Contains("Animator on 'Body': no state 'Fly'"));
    EXPECT_TRUE(log.Contains("Animator on 'Body': no trigger 'Fly'"));
}

TEST_F(AnimatorTest, BadControllerEntriesAreDroppedWithAnError) {
    engine::LogCapture log;
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "Door";
    controller->states = {{"Idle", 1.0f, true}};
    // Each entry breaks one rule: an unknown target, an unknown source, and neither source nor
    // trigger, which would give no condition for taking it.
    controller->transitions = {{"", "Go", "Nowhere"}, {"Nowhere", "Go", "Idle"}, {"", "", "Idle"}};
    controller->defaultState = "Missing";
    Animator& animator = MakeAnimator(controller);
    EXPECT_EQ(animator.currentStateName(), "Idle");
    EXPECT_TRUE(log.Contains("Animator controller 'Door': transition '' -> 'Nowhere' names an unknown state; dropped"));
    EXPECT_TRUE(
        log.Contains("Animator controller 'Door': transition 'Nowhere' -> 'Idle' names an unknown state; dropped"));
    EXPECT_TRUE(log.Contains(
        "Animator controller 'Door': transition to 'Idle' has neither a source state nor a trigger; dropped"));
    EXPECT_TRUE(log.Contains("Animator controller 'Door': default state 'Missing' is unknown; using the first state"));

    // A controller without states is allowed: frames pass without effect and the state name is
    // empty.
    Animator& empty = MakeAnimator(std::make_shared<AnimatorController>());
    engine::FrameLoop::RunFrames(2);
    EXPECT_EQ(empty.currentStateName(), "");
}

}  // namespace
