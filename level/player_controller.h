#pragma once
// The runner. Its root runs forward and follows the finger sideways; its body hops from beat to
// beat, timed so that the top of each hop falls on the beat's time and the landing mirrors the
// take-off. Stars and diamonds score, obstacles and cars kill; the first death offers one
// continue at the landing point of the hop it died in; after the last beat it makes a final
// hop, fireworks go off and it strikes its victory pose.
//
// Timing: the hop arc is a function of the run clock (the song time), so a hop lands on the
// frame whose song time reaches its landing, never a frame early. A star met on the way up is
// judged at its beat as the player hears it, from where the steer track had the runner then: on
// the frame whose time span holds that moment (or the first one after it, when a slow frame
// noticed the contact late), with the judgement sounds started to sound on the beat itself.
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
    void MissStar(const engine::GameObject& item);

    // The trigger fired for a hop of `jumpSeconds`.
    [[nodiscard]] static const char* JumpTriggerFor(float jumpSeconds);
    // Only the distances from the centre line are compared.
    [[nodiscard]] static bool IsPerfect(float runnerX, float starX);

    // The hop in flight, as a function of the run clock.
    struct HopArc {
        bool active = false;
        double takeOff = 0;
        double landing = 0;
        engine::Vector3 from;
    };
    [[nodiscard]] const HopArc& Hop() const { return hop_; }
    // The heard-beat moment, on the run clock, of the item met but not judged yet (none: < 0).
    [[nodiscard]] double PendingJudgementAt() const { return pending_.item ? pending_.at : -1; }

private:
    // A star or diamond met before its beat, waiting to be judged there.
    struct PendingCollect {
        engine::Handle<engine::GameObject> item;
        double at = 0;  // on the run clock
    };

    HopArc hop_;
    PendingCollect pending_;
    double runClock_ = 0;
    std::int64_t startFrame_ = 0;
    std::optional<double> chainedTakeOff_;
    SteerTrack steerTrack_;
    bool steerHeld_ = false;

    void Steer();
    void SteerStep(bool down, bool held, engine::Vector3 pointer);
    void SteerByKeys();
    [[nodiscard]] float Lateral() const;
    void Jump();
    // Places the body on the hop arc for the run clock; lands when the landing is due.
    void FollowHop();
    void Landing();
    // The run-clock moment the player hears the beat at `depth`.
    [[nodiscard]] double HeardBeatAt(float depth) const;
    // Whether a moment on the run clock falls within this frame (or before it).
    [[nodiscard]] bool DueThisFrame(double at) const;
    void Collect(engine::GameObject& item, double at);
    void Die();
    void HitEffect();
    void GetEffect(std::string_view name, engine::Vector3 pos);
    engine::Routine JumpRoutine(float wait);
    engine::Routine Firework(float wait);
    engine::Routine CompleteRoutine();
};

}  // namespace starhop
