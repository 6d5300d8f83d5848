#include "level/player_controller.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "engine/input.h"
#include "engine/music_clock.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "level/broken_object.h"
#include "level/camera_controller.h"
#include "level/car_controller.h"
#include "level/game_manager.h"
#include "level/haptics.h"
#include "level/map_controller.h"
#include "level/map_item_kinds.h"
#include "level/music_manager.h"
#include "level/pooler_manager.h"
#include "level/sound_manager.h"
#include "screens/player_progress_controller.h"
#include "services/send_event_firebase.h"

namespace starhop {

namespace {
constexpr float kHopHeight = 0.8F;
constexpr float kArcobaticFrom = 1.2F;
constexpr float kJumpingLongFrom = 1.5F;
constexpr int kFireworks = 10;
// A paid continue must be survivable: hazards the runner would meet within this time of the
// resume tap (or that overlap the continue point) are taken off the road.
constexpr float kContinueClearSeconds = 1.0F;
// How far a hazard reaches past its own depth (the longest vehicle, a fly-cam's approach).
constexpr float kHazardReach = 1.5F;
// The run clock is a sum of frame steps: a landing that falls on a frame's time to within
// rounding lands on that frame, not the next.
constexpr double kClockRounding = 1e-9;

// How long before this frame's song time an input event stamped `secondsBeforeFrame` happened.
double SongSecondsAgo(double secondsBeforeFrame) {
    return std::max(0.0, engine::MusicClock::SongTime() - engine::MusicClock::SongTimeAt(secondsBeforeFrame));
}

void TakeOffRoad(engine::GameObject& item) {
    if (auto* car = item.GetComponent<CarController>()) car->isMove = false;
    item.SetActive(false);
}
}  // namespace

const char* PlayerController::JumpTriggerFor(float jumpSeconds) {
    if (jumpSeconds < kArcobaticFrom) return "IsJump";
    if (jumpSeconds < kJumpingLongFrom) return "Arcobatic";
    return "JumpingLong";
}

bool PlayerController::IsPerfect(float runnerX, float starX) {
    return std::fabs(std::fabs(runnerX) - std::fabs(starX)) < kPerfectOffset;
}

void PlayerController::Awake() {
    ins = engine::Handle<PlayerController>(this);
    const int width = engine::Screen::width();
    // Makes a drag count by its share of the screen's width, whatever the resolution: with
    // swipeWidth 10 on 1000 pixels, 100 pixels count as 1. A width of 0 gives a scale of 0, and
    // drags then do not move the runner.
    swipeScale = width > 0 ? swipeWidth / static_cast<float>(width) : 0;
}

void PlayerController::Start() {
    myBody = engine::Handle<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
    if (engine::GameObject* body = playerChildObject.Get()) {
        boxCollider = engine::Handle<engine::BoxCollider>(body->GetComponent<engine::BoxCollider>());
        animator = engine::Handle<engine::Animator>(body->GetComponent<engine::Animator>());
    }
}

void PlayerController::OnTriggerEnter(engine::Collider& other) { OnItemContact(other.gameObject()); }

void PlayerController::Update() {
    const float dt = engine::Time::deltaTime();
    if (plusCurrentTime && engine::Time::frameCount() > startFrame_) {
        // Summed in double: float steps drift by tens of milliseconds over a song at 144 Hz. The
        // frame of the starting tap does not count: the music starts with the next one.
        runClock_ += engine::Time::deltaTimeAsDouble();
        currentTime = static_cast<float>(runClock_);
    }
    engine::Transform& root = transform();
    engine::Vector3 at = root.position();
    at.z += speedForward * dt;
    root.SetPosition(at);
    Steer();
    at = root.position();
    if (engine::GameObject* roadBox = roadBoxObject.Get()) roadBox->transform().SetPosition({0, 0, at.z});
    at.x = std::clamp(at.x, -kRoadHalfWidth, kRoadHalfWidth);
    root.SetPosition(at);
    FollowHop();
    // A star taken off the road before its beat (recycled, cleared for a continue) is no catch.
    if (engine::GameObject* item = pending_.item.Get(); item == nullptr || !item->activeSelf()) {
        pending_ = {};
    } else if (DueThisFrame(pending_.at)) {
        Collect(*item, pending_.at);
    }
}

void PlayerController::FollowHop() {
    if (!hop_.active) return;
    engine::GameObject* body = playerChildObject.Get();
    if (body == nullptr) {
        hop_.active = false;
        return;
    }
    const double span = hop_.landing - hop_.takeOff;
    if (runClock_ + kClockRounding >= hop_.landing || span <= 0) {
        hop_.active = false;
        body->transform().SetLocalPosition({0, 0, 0});
        Landing();
        return;
    }
    const auto p = static_cast<float>(std::clamp((runClock_ - hop_.takeOff) / span, 0.0, 1.0));
    engine::Vector3 at = engine::Vector3::Lerp(hop_.from, {0, 0, 0}, p);
    at.y += kHopHeight * 4 * p * (1 - p);
    body->transform().SetLocalPosition(at);
}

double PlayerController::HeardBeatAt(float depth) const {
    if (speedMoveForward <= 0 || !plusCurrentTime) return runClock_;
    return static_cast<double>(depth) / speedMoveForward + engine::MusicClock::VisualLeadSeconds();
}

bool PlayerController::DueThisFrame(double at) const {
    // This frame shows the song from its time until the next frame's, about one step on.
    return at < runClock_ + engine::Time::deltaTimeAsDouble();
}

void PlayerController::Steer() {
    SteerByKeys();
    const std::span<const engine::PointerEvent> events = engine::Input::PointerEvents();
    if (events.empty()) {
        const engine::Vector2 pointer = engine::Input::mousePosition();
        SteerStep(engine::Input::GetMouseButtonDown(0), engine::Input::GetMouseButton(0), {pointer.x, pointer.y, 0});
        steerTrack_.Add(runClock_, Lateral());
        return;
    }
    // Each stamped change in turn, so the track knows where the finger had the runner when.
    for (const engine::PointerEvent& event : events) {
        const bool down = event.kind == engine::PointerEvent::Kind::Down;
        if (down) steerHeld_ = true;
        SteerStep(down, steerHeld_ && event.kind == engine::PointerEvent::Kind::Move,
                  {event.position.x, event.position.y, 0});
        if (event.kind == engine::PointerEvent::Kind::Up) steerHeld_ = false;
        steerTrack_.Add(runClock_ - SongSecondsAgo(event.secondsBeforeFrame), Lateral());
    }
    // Where the keys took the runner this frame.
    steerTrack_.Add(runClock_, Lateral());
}

void PlayerController::SteerByKeys() {
    using engine::Input;
    using engine::KeyCode;
    if (!isSwipeMove) return;
    // A tap shorter than a frame still nudges the runner one frame's worth.
    const auto pressed = [](KeyCode key) { return Input::GetKey(key) || Input::GetKeyDown(key); };
    const bool left = pressed(KeyCode::LeftArrow) || pressed(KeyCode::A);
    const bool right = pressed(KeyCode::RightArrow) || pressed(KeyCode::D);
    if (left == right) return;
    const float step = (right ? 1.0F : -1.0F) * kKeySteerSpeed * engine::Time::deltaTime();
    engine::Vector3 at = transform().position();
    // Clamped here so that only the distance really moved is passed on to the drag: at 0.1 from
    // the edge, a step of 0.3 shifts the drag's start by 0.1.
    const float to = std::clamp(at.x + step, -kRoadHalfWidth, kRoadHalfWidth);
    // A drag in progress carries on from where the keys took the runner.
    startPlayerPos.x += to - at.x;
    at.x = to;
    transform().SetPosition(at);
}

// The drag is measured from where the finger went down, not from the last frame, so no error
// builds up: begun at x 0.5, with 100 pixels, swipeScale 0.01 and speedSwipeMove 2, it puts the
// runner at 2.5.
void PlayerController::SteerStep(bool down, bool held, engine::Vector3 pointer) {
    if (down) {
        startMousePos = pointer;
        preMousePos = pointer;
        startPlayerPos = transform().position();
    } else if (held) {
        currentMousePos = pointer;
        if (currentMousePos.x != preMousePos.x) {
            if (isSwipeMove) {
                engine::Vector3 at = transform().position();
                at.x = startPlayerPos.x + speedSwipeMove * (currentMousePos.x - startMousePos.x) * swipeScale;
                transform().SetPosition(at);
            }
            preMousePos = currentMousePos;
        }
    }
}

float PlayerController::Lateral() const {
    return std::clamp(transform().position().x, -kRoadHalfWidth, kRoadHalfWidth);
}

// Serves the first start and the start after a continue, so it turns back on what PlayerDead
// switched off. isJump must be true before Jump, which otherwise returns at once.
void PlayerController::SettingForStartGame() {
    if (engine::BoxCollider* box = boxCollider.Get()) box->SetEnabled(true);
    isJump = true;
    isSwipeMove = true;
    plusCurrentTime = true;
    startFrame_ = engine::Time::frameCount();
    speedForward = speedMoveForward;
    // The first hop takes off at the moment the music starts (from 0, or the continue's point).
    chainedTakeOff_ = currentTime;
    Jump();
}

// With countJump 40, calls that find indexBeatJump at 0 to 39 start a hop; the next one finds 40
// and goes into the finish.
void PlayerController::Jump() {
    if (!isJump) return;
    if (indexBeatJump < countJump) {
        StartRoutine(JumpRoutine(0));
        return;
    }
    isSwipeMove = false;
    if (engine::Rigidbody* body = myBody.Get()) body->velocity = {};
    if (engine::Animator* anim = animator.Get()) {
        anim->speed = 1;
        anim->Play("Arcobatic");
    }
    if (engine::GameObject* body = playerChildObject.Get()) {
        engine::Tweens::LocalJump(body->transform(), {0, 0, 0.5F}, 1, 1, 1).SetEase(engine::Ease::OutQuad);
    }
    for (int i = 0; i < kFireworks; ++i) StartRoutine(Firework(0.5F * static_cast<float>(i)));
    Complete();
}

engine::Routine PlayerController::JumpRoutine(float wait) {
    for (const auto& helix : helixAnimator) {
        if (engine::Animator* anim = helix.Get()) anim->Play("ScaleAnim");
    }
    co_await engine::WaitForSeconds{wait};
    // A death while this hop waited to begin ends the chain; the dead body must not hop.
    if (!isJump || indexBeatJump >= static_cast<int>(listTimeForPlayer.size())) co_return;
    const float t = listTimeForPlayer[static_cast<std::size_t>(indexBeatJump)];
    // A hop chained on a landing takes off at that landing's time, not at the frame that noticed
    // it, so the hops keep to the beats at any frame rate.
    const double takeOff = chainedTakeOff_.value_or(runClock_);
    chainedTakeOff_.reset();
    timeJump = static_cast<float>((t - takeOff) * 2);
    timeRivive = t + timeJump * 0.5F;
    if (engine::GameObject* body = playerChildObject.Get()) {
        hop_ = {true, takeOff, 2.0 * t - takeOff, body->transform().localPosition()};
    }
    if (engine::Animator* anim = animator.Get()) {
        anim->speed = timeJump > 0 ? 1 / timeJump : 1;
        anim->SetTrigger(JumpTriggerFor(timeJump));
    }
    ++indexBeatJump;
    // This frame's place on the arc: the hop began at its take-off, before this frame.
    FollowHop();
}

void PlayerController::Landing() {
    const engine::Vector3 at = transform().position();
    GetEffect("SmokeTrigerRoad", {at.x, 0, at.z + 0.2F});
    ++countLandings;
    chainedTakeOff_ = hop_.landing;
    Jump();
}

engine::Routine PlayerController::Firework(float wait) {
    co_await engine::WaitForSeconds{wait};
    const float a = static_cast<float>(engine::Random::RangeInclusive(-2, 1));
    const float h = engine::Random::Range(2.0F, 2.5F);
    GetEffect("FireworkFinnish", {a, h, transform().position().z + 3});
    SoundManager::PlayEffect(SoundEffect::Firework);
}

void PlayerController::GetEffect(std::string_view name, engine::Vector3 pos) {
    if (engine::GameObject* effect = PoolerManager::Instance().GetEffectItem(name))
        effect->transform().SetPosition(pos);
}

void PlayerController::OnItemContact(engine::GameObject& item) {
    const std::optional<MapItemBehaviour> behaviour = BehaviourOf(item);
    if (!behaviour) return;
    switch (*behaviour) {
        case MapItemBehaviour::Star: {
            // Met on the way up, judged at the beat: the player may still steer until then.
            const double beat = HeardBeatAt(item.transform().position().z);
            if (DueThisFrame(beat)) {
                Collect(item, beat);
                return;
            }
            if (engine::GameObject* waiting = pending_.item.Get();
                waiting != nullptr && waiting != &item && waiting->activeSelf()) {
                Collect(*waiting, std::min(pending_.at, runClock_));
            }
            pending_ = {engine::Handle<engine::GameObject>(&item), beat};
            return;
        }
        case MapItemBehaviour::Flycam:
        case MapItemBehaviour::ObstaclePiece:
            if (isGodMode) return;
            if (*behaviour == MapItemBehaviour::ObstaclePiece) {
                if (engine::Transform* first = item.transform().GetChild(0)) {
                    if (auto* anim = first->gameObject().GetComponent<engine::Animator>())
                        anim->SetTrigger("Collision");
                }
            }
            if (auto* broken = item.GetComponent<BrokenObject>()) {
                broken->brocken();
            } else {
                item.SetActive(false);
            }
            Die();
            HitEffect();
            return;
        case MapItemBehaviour::Car:
            obTemp = engine::Handle<engine::GameObject>(&item);
            Die();
            HitEffect();
            return;
    }
}

void PlayerController::Collect(engine::GameObject& item, double at) {
    pending_ = {};
    const engine::Vector3 pos = item.transform().position();
    item.SetActive(false);
    Haptics::MediumImpact();
    // The sounds start on the beat, placed against the device's own report of the music rather
    // than the frame's time (the frame began a while ago); judged after the beat (a slow frame),
    // they start at once.
    const double heardBeat = at - engine::MusicClock::VisualLeadSeconds();
    const double delay =
        std::max(0.0, engine::MusicClock::Leading() ? heardBeat - engine::MusicClock::HeardNow() : at - runClock_);
    MapController& map = MapController::Instance();
    if (!item.CompareTag(kDiamondTag)) {
        // At or ahead of the beat the runner is where the latest steering put it; after the beat
        // (a slow frame) the track says where it was then.
        const float lateral = at >= runClock_ ? Lateral() : steerTrack_.LateralAt(at, Lateral());
        const bool perfect = IsPerfect(lateral, pos.x);
        ++(perfect ? countPerfect : countGood);
        longestCombo = std::max(longestCombo, ++combo);
        if (perfect) Haptics::Rumble(0.2F, 0.5F, 80);  // a light tick where a controller has motors
        const engine::Vector3 burst{pos.x, pos.y + 0.2F, pos.z};
        GetEffect(perfect ? "TrigerStarPerfect" : "TrigerStar", burst);
        SoundManager::PlayEffect(SoundEffect::Star, delay);
        SoundManager::PlayEffect(perfect ? SoundEffect::Perfect : SoundEffect::Good, delay);
        map.RandomGoodOrPerfectEffect(perfect ? 0 : 1);
        map.PlayJudgementEffect(perfect ? 0 : 1, burst);
        GameManager::Instance().PlusScore(perfect ? 2 : 1);
    } else {
        ++countDiamond;
        longestCombo = std::max(longestCombo, ++combo);
        GetEffect("TrigerDiamond", {pos.x, pos.y + 0.2F, pos.z});
        SoundManager::PlayEffect(SoundEffect::Diamond, delay);
        map.RandomGoodOrPerfectEffect(0);
        GameManager::Instance().PlusScore(5);
    }
}

void PlayerController::MissStar(const engine::GameObject& item) {
    // A star met and waiting for its beat is not missed.
    if (pending_.item.Get() != &item) combo = 0;
}

void PlayerController::HitEffect() {
    if (engine::GameObject* body = playerChildObject.Get()) {
        GetEffect("HitObstacles", body->transform().position() + engine::Vector3{0, 0.3F, 0});
    }
}

void PlayerController::Die() {
    ++countDeaths;
    combo = 0;
    Haptics::Rumble(1.0F, 0.7F, 350);
    SoundManager::PlayEffect(SoundEffect::Crash);
    PlayerDead();
    if (CameraController* camera = cameraControl.Get()) camera->Shake();
    if (countDie != 0) {
        GameManager::Instance().EndGame();
    } else {
        countDie = 1;
        GameManager::Instance().ShowReviveGame();
    }
}

void PlayerController::PlayerDead() {
    if (engine::BoxCollider* box = boxCollider.Get()) box->SetEnabled(false);
    plusCurrentTime = false;
    hop_.active = false;
    // A star met on the way up to the hop that killed the runner was never reached.
    pending_ = {};
    if (engine::GameObject* body = playerChildObject.Get()) {
        engine::Tweens::Kill(*body);
        const engine::Vector3 local = body->transform().localPosition();
        engine::Tweens::LocalMove(body->transform(), {local.x, 0, local.z - 0.5F}, 0.5F).SetEase(engine::Ease::Default);
    }
    isSwipeMove = false;
    speedForward = 0;
    isJump = false;
    if (engine::Animator* anim = animator.Get()) {
        anim->speed = 1;
        anim->Play("Dead");
    }
    const Song& song = GameManager::Instance().SongForAnalytics();
    SendEventFirebase::song_fail(song.s_Name, PlayerProgressController::MusicPlay(), song.typeSong,
                                 GameManager::Instance().score, 0);
}

void PlayerController::SettingRevive() {
    currentTime = timeRivive;
    runClock_ = timeRivive;
    chainedTakeOff_.reset();
    hop_.active = false;
    pending_ = {};
    steerTrack_.Clear();
    MusicManager::Instance().SettimeAudio(currentTime);
    transform().SetPosition({0, 0, timeRivive * speedMoveForward});
    if (engine::Animator* anim = animator.Get()) anim->Play("Idle");
    if (engine::GameObject* body = playerChildObject.Get()) {
        engine::Tweens::Kill(*body);
        body->transform().SetLocalPosition({0, 0, 0});
    }
    if (engine::GameObject* car = obTemp.Get()) {
        TakeOffRoad(*car);
        obTemp = {};
    }
    ClearHazardsAtContinue(transform().position().z);
}

// At speed 8 this clears from 1.5 behind to 9.5 ahead, and further ahead for a car still driving.
// Only the obstacle and car pools are searched, so stars stay; hidden pool items are passed over.
void PlayerController::ClearHazardsAtContinue(float depth) {
    const float ahead = speedMoveForward * kContinueClearSeconds + kHazardReach;
    // A driving car closes in at its own speed too.
    const float carAhead = ahead + CarController::kDriveSpeed * kContinueClearSeconds;
    PoolerManager& pools = PoolerManager::Instance();
    for (const auto* list : {&pools.listObstaclesPooler, &pools.listCarPooler}) {
        for (const auto& handle : *list) {
            engine::GameObject* item = handle.Get();
            if (item == nullptr || !item->activeSelf()) continue;
            const auto* car = item->GetComponent<CarController>();
            const float reach = car != nullptr && car->isMove ? carAhead : ahead;
            const float z = item->transform().position().z;
            if (z >= depth - kHazardReach && z <= depth + reach) TakeOffRoad(*item);
        }
    }
}

// Forward speed is left on here; CompleteRoutine stops it after a second, the time the body's last
// jump takes.
void PlayerController::Complete() {
    isSwipeMove = false;
    isJump = false;
    StartRoutine(CompleteRoutine());
    const Song& song = GameManager::Instance().SongForAnalytics();
    SendEventFirebase::song_end(song.s_Name, PlayerProgressController::MusicPlay(), song.typeSong);
}

// CompleteGame follows about 3 s after the last landing: 1 s of running on, then 2 s of Victory.
engine::Routine PlayerController::CompleteRoutine() {
    co_await engine::WaitForSeconds{1};
    speedForward = 0;
    if (engine::Animator* anim = animator.Get()) {
        anim->speed = 1;
        anim->Play("Victory");
    }
    co_await engine::WaitForSeconds{2};
    GameManager::Instance().CompleteGame();
}

// Shrinks the shadow while the body rises and grows it back while it falls, by comparing with the
// height of the previous call: at 0.1 a second, a scale of 0.05 takes half a second to vanish. A
// previous height of 0 counts as standing and restores the full size. The height is stored last,
// because the tests need the old one.
void PlayerController::SetPosShadow() {
    engine::GameObject* shadow = shadowTransform.Get();
    engine::GameObject* body = playerChildObject.Get();
    if (shadow == nullptr || body == nullptr) return;
    engine::Transform& s = shadow->transform();
    const engine::Vector3 bodyAt = body->transform().position();
    const engine::Vector3 at = s.position();
    s.SetPosition({at.x, at.y, bodyAt.z});
    engine::Vector3 scale = s.localScale();
    const float step = 0.1F * engine::Time::deltaTime();
    if (posYJump == 0) {
        scale = {0.05F, 0.05F, 1};
    } else if (bodyAt.y < posYJump && scale.x < 0.05F) {
        scale.x += step;
        scale.y += step;
    } else if (bodyAt.y > posYJump && scale.x > 0) {
        scale.x -= step;
        scale.y -= step;
    }
    s.SetLocalScale(scale);
    posYJump = bodyAt.y;
}

}  // namespace starhop
