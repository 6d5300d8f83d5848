/*
 * Tests how a dancer cycles through its animations. Nothing drives the cycle from outside: when a
 * clip ends, a callback calls the matching Finish method on Character, which makes the animator
 * enter the next state. The second test covers an object with no Animator, where the same methods
 * must do nothing.
 */
#include "level/character.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/game_object.h"
#include "tests/level/level_test_support.h"

namespace starhop {
namespace {

using engine::GameObject;

class CharacterTest : public leveltest::LevelTest {};

TEST_F(CharacterTest, ClipEndsChainIdleJumpAcrobaticIdle) {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->name = "Dancer";
    controller->states = {{"Idle", 0.5f}, {"Jump", 0.4f}, {"Acrobatic", 0.6f}};
    // The trigger "JumpArcobatic" leads to the state "Acrobatic"; the trigger's spelling has to
    // match what Character fires.
    controller->transitions = {{"", "Jump", "Jump"}, {"", "JumpArcobatic", "Acrobatic"}, {"", "Idle", "Idle"}};
    controller->defaultState = "Idle";
    GameObject& object = GameObject::Create("Dancer");
    auto& animator = object.AddComponent<engine::Animator>(controller);
    auto& character = object.AddComponent<Character>();
    animator.OnClipEnd("Idle", [&] { character.FinishIdle(); });
    animator.OnClipEnd("Jump", [&] { character.FinishJump(); });
    animator.OnClipEnd("Acrobatic", [&] { character.FinishArcobatic(); });

    std::vector<std::string> seen;
    // One cycle lasts 0.5 + 0.4 + 0.6 = 1.5 s, so 200 frames, about 3.3 s, cover two cycles and
    // the third Idle.
    for (int frame = 0; frame < 200; ++frame) {
        engine::FrameLoop::Tick();
        if (seen.empty() || seen.back() != animator.currentStateName()) seen.push_back(animator.currentStateName());
    }
    ASSERT_GE(seen.size(), 7U);
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 7),
              (std::vector<std::string>{"Idle", "Jump", "Acrobatic", "Idle", "Jump", "Acrobatic", "Idle"}));
    EXPECT_EQ(character.anim.Get(), &animator);
}

TEST_F(CharacterTest, WithoutAnAnimationControllerItWarnsAndDoesNothing) {
    // Capturing starts before the component exists, so a warning logged at its start is caught.
    engine::LogCapture log;
    auto& character = GameObject::Create("Statue").AddComponent<Character>();
    engine::FrameLoop::Tick();
    character.FinishIdle();
    character.FinishJump();
    EXPECT_TRUE(log.Contains("Character: 'Statue' has no animation controller"));
}

}  // namespace
}  // namespace starhop
