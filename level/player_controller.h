#pragma once
// The runner. Its root runs forward and follows the finger sideways; its body hops from beat to
// beat, timed so that the top of each hop falls on the beat's time and the landing mirrors the
// take-off. Stars and diamonds score, obstacles and cars kill; the first death offers one
// continue at the landing point of the hop it died in; after the last beat it makes a final
// hop, fireworks go off and it strikes its victory pose.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/physics.h"
#include "engine/routine.h"
#include "level/steer_track.h"

namespace starhop {

class CameraController;

class PlayerController : public engine::Component {
public:
    static inline engine::Handle<PlayerController> ins;

    engine::Handle<CameraController> cameraControl;
    engine::Handle<engine::GameObject> playerChildObject;
    engine::Handle<engine::GameObject> roadBoxObject;
    bool isGodMode = false;
    engine::Handle<engine::GameObject> obTemp;
    int countDie = 0;
    float timeRivive = 0;
    std::vector<engine::Handle<engine::Animator>> helixAnimator;
    bool plusCurrentTime = false;
    float currentTime = 0;
    engine::Handle<engine::Rigidbody> myBody;
    engine::Handle<engine::BoxCollider> boxCollider;
    engine::Handle<engine::Animator> animator;
    float speedMoveForward = 0;
    float speedForward = 0;
    float speedSwipeMove = 0;
    float swipeWidth = 0;
    float swipeScale = 0;
    engine::Vector3 startPlayerPos;
    bool isSwipeMove = false;
    engine::Vector3 startMousePos;
    engine::Vector3 preMousePos;
    engine::Vector3 currentMousePos;
    int indexBeatJump = 0;
    int countJump = 0;
    std::vector<float> listTimeForPlayer;
    bool isJump = false;
    float timeJump = 0;
    float posYJump = 0;
    engine::Handle<engine::GameObject> shadowTransform;
    // The run's tally, for the result line of headless runs.
    int countPerfect = 0;
    int countGood = 0;
    int countDiamond = 0;
    int countDeaths = 0;
    int countLandings = 0;
    // Stars met in a row (a diamond counts as met); a star that gets past the runner, or a death,
    // breaks the row.
    int combo = 0;
    int longestCombo = 0;

    static constexpr float kRoadHalfWidth = 0.8F;
    static constexpr float kPerfectOffset = 0.05F;
    // Units per second a held steering key moves the runner sideways: across the road in 0.4 s.
    static constexpr float kKeySteerSpeed = 4.0F;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void SetingStartValue(float gameSpeed) { speedMoveForward = gameSpeed; }
    void SettingForStartGame();
    void SettingRevive();
    // Takes the hazards at and just ahead of the continue point at `depth` off the road.
    void ClearHazardsAtContinue(float depth);
    void PlayerDead();
    void Complete();
    [[nodiscard]] float GetCurrentTimePlayer() const { return currentTime; }
    void SetPosShadow();

    // What a contact of the body with `item` does.
    void OnItemContact(engine::GameObject& item);
    // A star or diamond went past the runner unmet.
    void MissStar() { combo = 0; }

    // The trigger fired for a hop of `jumpSeconds`.
    [[nodiscard]] static const char* JumpTriggerFor(float jumpSeconds);
    // Only the distances from the centre line are compared.
    [[nodiscard]] static bool IsPerfect(float runnerX, float starX);

private:
    double runClock_ = 0;
    std::int64_t startFrame_ = 0;
    std::optional<float> chainedTakeOff_;
    SteerTrack steerTrack_;
    bool steerHeld_ = false;

    void Steer();
    void SteerStep(bool down, bool held, engine::Vector3 pointer);
    void SteerByKeys();
    [[nodiscard]] float Lateral() const;
    [[nodiscard]] float LateralAtBeatOf(const engine::GameObject& star) const;
    void Jump();
    void Landing();
    void Die();
    void HitEffect();
    void GetEffect(std::string_view name, engine::Vector3 pos);
    engine::Routine JumpRoutine(float wait);
    engine::Routine Firework(float wait);
    engine::Routine CompleteRoutine();
};

}  // namespace starhop
