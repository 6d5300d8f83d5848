// The level scene as a player meets it: the runner's hops and their timing, judgement, deaths,
// the continue, completion, the HUD's countdown and the events sent on the way.
#include <gtest/gtest.h>

#include "tests/game/game_fixture.h"

#include <cmath>
#include <set>

#include "engine/audio_source.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/player_prefs.h"
#include "engine/random.h"
#include "engine/rumble.h"
#include "engine/scene_manager.h"
#include "engine/time.h"
#include "engine/ui_button.h"
#include "engine/ui_layout.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_slider.h"
#include "game/headless/autoplay_bot.h"
#include "game/headless/headless_level_run.h"
#include "game/scene_registration.h"
#include "game/song_clips.h"
#include "game/startup_objects.h"
#include "level/car_controller.h"
#include "level/curved_world_controller.h"
#include "level/game_manager.h"
#include "level/map_controller.h"
#include "level/move_toward.h"
#include "level/music_manager.h"
#include "level/player_controller.h"
#include "level/pooler_manager.h"
#include "level/rotate.h"
#include "level/sound_manager.h"
#include "level/spawn_rules.h"
#include "level/star_controller.h"
#include "screens/canvas_controller.h"
#include "screens/load_persent.h"
#include "screens/pause_controller.h"
#include "screens/player_progress_controller.h"
#include "screens/revive_countdown.h"
#include "screens/screen_widgets.h"
#include "screens/star_fx_controller.h"
#include "screens/volume_sliders.h"
#include "services/standin/engine_analytics.h"
#include "tests/services/service_fixture.h"
#include "tests/support/temp_folder.h"

namespace starhop {
namespace {

// Fixture for the level without the ad objects. Load() has to come first in a test: the runner,
// the map and the HUD are reached through static instances that exist once the scene is built.
// Contacts are mostly reported by hand through OnItemContact(), so a test decides when and where
// they happen.
class LevelScene : public testing::GameWorldTest {
protected:
    // Loads the level with one song of these beats. The runner does not steer here, so the
    // hazards spawned with the first beats are cleared away; tests place their own.
    void Load(const std::string& beats, float distanceBeat = 0.5F, const std::string& theme = "Theme1", int songs = 1) {
        // The content is put together in memory, so a test depends on the beats it names and not
        // on the shipped catalogue.
        auto content = std::make_shared<GameContent>();
        content->tuning.theme = theme;
        auto catalogue = std::make_shared<DataSong>();
        // The beats are times in seconds separated by "#". The runner covers 4 units a second, so
        // beat 2.5 lies at depth 10.
        catalogue->songs.push_back({0, "Test Song", "test.bin", TypeSong::Ad, beats, distanceBeat, "", nullptr});
        // The gain and the safe opening are read from fixture members here, so a test has to set
        // them before it calls Load().
        catalogue->songs[0].gainDb = songGainDb_;
        catalogue->songs[0].safeOpeningStars = safeOpeningStars_;
        // The further songs share the beats but are of the default type and named by their index.
        // The result panel needs them for its suggestions.
        for (int i = 1; i < songs; ++i) {
            catalogue->songs.push_back(
                {i, "Other " + std::to_string(i), "", TypeSong::Default, beats, distanceBeat, "", nullptr});
        }
        GiveSongsClips(*catalogue, 0);
        content->catalogue = catalogue;
        content_ = content;
        RegisterScenes(content_);
        EnsureSoundManager(content_->catalogue);
        // The level takes its song from this stored choice when it is built, so it must be set
        // before LoadScene().
        PlayerProgressController::SetMusicPlay(selected_);
        engine::Input::SetSource(&input_);
        // The first beats are spawned during the load and draw from this generator. Seeding just
        // before it gives them the same places each time.
        engine::Random::InitState(3);
        engine::SceneManager::LoadScene(kLevelScene);
        Frames(2);  // built at the end of the first frame, started in the second
        PoolerManager& pools = PoolerManager::Instance();
        // Obstacles and cars are switched off, which returns them to their pools, so Item() can
        // hand them out again. The stars stay.
        for (auto* list : {&pools.listObstaclesPooler, &pools.listCarPooler}) {
            for (const auto& handle : *list) {
                if (engine::GameObject* item = handle.Get()) item->SetActive(false);
            }
        }
    }
    // A tap in the next frame.
    void Tap() {
        // The script answers by frame number, so the tap is placed on the frame about to run.
        // Placed on the current count it would be too late, since that frame has already been
        // polled.
        const std::int64_t next = engine::Time::frameCount() + 1;
        input_.Tap(next, {540, 500});
        Frames(1);
    }
    // The loudness gain and the safe opening of song 0.
    float songGainDb_ = 0;
    // Zero leaves the safe opening off, so hazards come with the first beats. A value of 3 holds
    // them back until three stars are met.
    int safeOpeningStars_ = 0;
    // The song the level plays.
    int selected_ = 0;
    // Looked up anew at each call, because several tests load the level more than once and a kept
    // reference would point at the earlier scene's runner.
    static PlayerController& Runner() { return *PlayerController::ins.Get(); }
    static engine::Animator& Body() { return *Runner().playerChildObject.Get()->GetComponent<engine::Animator>(); }
    // The analytics events sent so far, as the engine analytics service recorded them.
    static std::vector<nlohmann::json> Events() {
        // The record builds up over the test and across loads, oldest first. The counts below
        // therefore include what an earlier run in the same test sent.
        return starhop::testing::Calls(standin::EngineAnalytics::Instance().record(), "custom_event");
    }
    static std::vector<std::string> EventNames() {
        std::vector<std::string> names;
        for (const auto& e : Events()) names.push_back(e["name"]);
        return names;
    }
    static int CountEvents(const std::string& name) {
        int n = 0;
        for (const auto& e : Events()) n += e["name"] == name ? 1 : 0;
        return n;
    }
    // Later matches overwrite earlier ones, so the last event of that name wins. If none was sent
    // the result is a null value, which fails the comparison instead of throwing.
    static nlohmann::json LastParams(const std::string& name) {
        nlohmann::json found;
        for (const auto& e : Events()) {
            if (e["name"] == name) found = e["params"];
        }
        return found;
    }
    static nlohmann::json SongParams() { return {{"name", "Test Song"}, {"level", 0}, {"unlock", "Ad"}}; }
    // A contact with a star or diamond, and the frames up to its beat, where it is judged.
    void Meet(engine::GameObject& item) {
        // A contact ahead of the star's beat leaves the judgement pending, and
        // PendingJudgementAt() turns negative once it is made. The limit of 600 frames, ten
        // seconds, keeps a judgement that is not made from hanging the test.
        Runner().OnItemContact(item);
        for (int frame = 0; frame < 600 && Runner().PendingJudgementAt() >= 0; ++frame) Frames(1);
    }
    static engine::GameObject& Item(const char* name, TypeMapObjectItem kind, engine::Vector3 at) {
        // The object comes from the pool already active and is then placed by the test. It may be
        // one used earlier, such as a star met before.
        engine::GameObject* item = PoolerManager::Instance().GetMapObjectItem(name, kind, Theme::Theme1);
        item->transform().SetPosition(at);
        return *item;
    }

    std::shared_ptr<const GameContent> content_;
    engine::ScriptedInput input_;
};

// A limit belongs to the longer hop: 1.19 s is still a plain jump while 1.2 s is the acrobatic
// one, and 1.49 s is acrobatic while 1.5 s is the long jump.
TEST(JumpTrigger, ByTheHopsLengthWithTheBoundariesUpward) {
    EXPECT_STREQ(PlayerController::JumpTriggerFor(0.61F), "IsJump");
    EXPECT_STREQ(PlayerController::JumpTriggerFor(1.19F), "IsJump");
    EXPECT_STREQ(PlayerController::JumpTriggerFor(1.2F), "Arcobatic");
    EXPECT_STREQ(PlayerController::JumpTriggerFor(1.49F), "Arcobatic");
    EXPECT_STREQ(PlayerController::JumpTriggerFor(1.5F), "JumpingLong");
}

// The signs are dropped before comparing. For -0.52 and 0.5 the distances differ by 0.02, which
// passes; 0.3 against 0.36 differs by 0.06 and 0 against 0.05 by 0.05, and both are too much.
TEST(Judgement, PerfectComparesOnlyTheDistancesFromTheCentreLine) {
    EXPECT_TRUE(PlayerController::IsPerfect(0.3F, -0.3F));
    EXPECT_TRUE(PlayerController::IsPerfect(-0.52F, 0.5F));
    EXPECT_FALSE(PlayerController::IsPerfect(0.3F, 0.36F));
    EXPECT_FALSE(PlayerController::IsPerfect(0, 0.05F));
}

TEST_F(LevelScene, HopsPeakOnTheBeatsAndLandMirrored) {
    // Worked through: the first hop leaves at 0 and peaks at beat 1.0, so it lands at 2.0. The
    // second leaves there, peaks at beat 2.5 and lands at 3.0.
    Load("1#2.5");
    EXPECT_TRUE(CanvasController::Instance().startPanel.Get()->activeSelf());
    Tap();
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"song_start", "tutorial_finish"}));
    EXPECT_EQ(LastParams("song_start"), SongParams());
    EXPECT_EQ(LastParams("tutorial_finish"), (nlohmann::json{{"start music", "success"}}));
    EXPECT_TRUE(MusicManager::Instance().audioSource.Get()->isPlaying());
    Frames(2);  // the first hop begins a frame after the tap; the body takes its trigger a frame later
    // A hop lasts twice the time from the take-off to its beat, here 2 x (1.0 - 0). At 2 s it is
    // over the 1.5 s limit and fires the long jump.
    EXPECT_NEAR(Runner().timeJump, 2.0F, 0.05F);
    EXPECT_EQ(Body().currentStateName(), "JumpingLong");
    EXPECT_NEAR(Runner().timeRivive, 2.0F, 0.02F) << "mirrored around the beat from the actual take-off";
    // Two frames have been run since the tap, so they are taken off to stop close to the beat at
    // 1.0 s, where the body is highest and the depth is 1.0 x 4.
    Seconds(1.0 - 2.0 / 60);
    EXPECT_NEAR(Runner().playerChildObject.Get()->transform().localPosition().y, 0.8F, 0.01F) << "top of the hop";
    EXPECT_NEAR(Runner().transform().position().z, 4.0F, 0.1F) << "at the first beat's depth";
    // Just past the landing at 2.0 s. The next hop is 2 x (2.5 - 2.0) = 1.0 s long, which makes it
    // a plain jump landing at 3.0.
    Seconds(1.04);
    EXPECT_EQ(Runner().indexBeatJump, 2);
    EXPECT_NEAR(Runner().timeJump, 1.0F, 0.05F);
    EXPECT_EQ(Body().currentStateName(), "Jump") << "a hop under 1.2 s fires IsJump";
    EXPECT_NEAR(Runner().timeRivive, 3.0F, 0.02F);
}

TEST_F(LevelScene, OnlyTheFirstTapStartsTheRun) {
    Load("1#2.5#4");
    Tap();
    Seconds(0.2);
    Tap();
    EXPECT_EQ(CountEvents("song_start"), 1);
    EXPECT_EQ(CountEvents("tutorial_finish"), 1);
    // indexBeatJump counts the hops begun, so it stays at 1 while the first hop of 2 s is still in
    // the air.
    EXPECT_EQ(Runner().indexBeatJump, 1) << "the second tap starts no hop";
    EXPECT_NEAR(MusicManager::Instance().audioSource.Get()->time(), Runner().currentTime, 0.05F)
        << "nor restarts the music";
}

TEST_F(LevelScene, SteeringFollowsTheDragFromWhereTheFingerWentDown) {
    Load("1#2.5#4");
    Tap();
    PlayerController& runner = Runner();
    // A drag across the whole screen width moves speedSwipeMove x swipeWidth = 2 units.
    const std::int64_t f = engine::Time::frameCount() + 1;
    // The screen is 1080 wide, so 270 pixels are a quarter and move the runner by 0.5. From the
    // second press, 54 pixels right give 0.1 more, which makes 0.6. At x 100 the drag is 800
    // pixels left, about -1.48, which would put the runner at -0.98, so the road's edge holds it
    // at -0.8.
    input_.Press(f, {100, 500});
    input_.Move(f + 1, {370, 500});
    input_.Release(f + 2);
    input_.Press(f + 4, {900, 500});
    input_.Move(f + 6, {954, 500});
    input_.Move(f + 7, {100, 500});
    // Each block of frames ends on the frame of the change it checks: the first on the move at f +
    // 1, the next on the new press at f + 4, then on the moves at f + 6 and f + 7.
    Frames(2);
    EXPECT_NEAR(runner.transform().position().x, 0.5F, 1e-4) << "a quarter of the width";
    Frames(3);
    EXPECT_NEAR(runner.transform().position().x, 0.5F, 1e-4) << "touching elsewhere does not move the runner";
    Frames(2);
    EXPECT_NEAR(runner.transform().position().x, 0.6F, 1e-4) << "relative to the runner at the new pointer-down";
    Frames(1);
    EXPECT_NEAR(runner.transform().position().x, -0.8F, 1e-4) << "kept on the road";
}

TEST_F(LevelScene, HeldSteeringKeysMoveTheRunnerSidewaysUntilReleased) {
    Load("1#2.5#4");
    Tap();
    PlayerController& runner = Runner();
    const float start = runner.transform().position().x;
    // The steering speed is per second and the fixture runs 60 frames a second, so this is the
    // distance a held key moves the runner in one frame.
    const float perFrame = PlayerController::kKeySteerSpeed / 60.0F;
    const std::int64_t f = engine::Time::frameCount() + 1;
    // Right is held for frames f to f + 5, six steps. From f + 8 left and right are held together
    // for four frames, from f + 14 the A key steers back for three, and from f + 20 the D key is
    // held to the end.
    input_.KeyDown(f, engine::KeyCode::RightArrow);
    input_.KeyUp(f + 6, engine::KeyCode::RightArrow);
    input_.KeyDown(f + 8, engine::KeyCode::LeftArrow);
    input_.KeyDown(f + 8, engine::KeyCode::D);
    input_.KeyUp(f + 12, engine::KeyCode::LeftArrow);
    input_.KeyUp(f + 12, engine::KeyCode::D);
    input_.KeyDown(f + 14, engine::KeyCode::A);
    input_.KeyUp(f + 17, engine::KeyCode::A);
    input_.KeyDown(f + 20, engine::KeyCode::D);
    Frames(8);
    EXPECT_NEAR(runner.transform().position().x, start + 6 * perFrame, 1e-3) << "right while held, then still";
    Frames(6);
    EXPECT_NEAR(runner.transform().position().x, start + 6 * perFrame, 1e-3) << "left and right together cancel";
    Frames(6);
    EXPECT_NEAR(runner.transform().position().x, start + 3 * perFrame, 1e-3) << "A steers left";
    // The D key is still down, and a second of steering would carry the runner over the side of
    // the road. The limit holds the position at kRoadHalfWidth.
    Frames(60);
    EXPECT_NEAR(runner.transform().position().x, PlayerController::kRoadHalfWidth, 1e-4) << "kept on the road";
}

TEST_F(LevelScene, AKeyDuringADragShiftsWhereTheDragSteersFrom) {
    Load("1#2.5#4");
    Tap();
    PlayerController& runner = Runner();
    const float perFrame = PlayerController::kKeySteerSpeed / 60.0F;
    // A drag across the whole screen width moves 2 units; 27 pixels move 0.05.
    const std::int64_t f = engine::Time::frameCount() + 1;
    // The finger stays down while the key moves the runner three steps left. The next move must
    // add its 0.05 to that shifted place; steering from where the finger went down would wipe out
    // the key's three steps.
    input_.Press(f, {100, 500});
    input_.KeyDown(f + 1, engine::KeyCode::LeftArrow);
    input_.KeyUp(f + 4, engine::KeyCode::LeftArrow);
    input_.Move(f + 5, {127, 500});
    Frames(6);
    EXPECT_NEAR(runner.transform().position().x, -3 * perFrame + 0.05F, 1e-3);
}

TEST_F(LevelScene, StarsAndDiamondsScoreAndShowTheLabel) {
    Load("1#2.5");
    Tap();
    // Reset after the tap, so the count below holds what the judgements caused and nothing from
    // the start of the run.
    engine::Rumble::ResetCount();
    // The runner is 0.3 to one side and the star 0.3 to the other. The distances from the centre
    // are equal, so it is a Perfect and gives 2 points.
    Runner().transform().SetPosition({0.3F, 0, 1});
    Meet(Item("Star", TypeMapObjectItem::Star, {-0.3F, 1.5F, 1}));
    EXPECT_EQ(GameManager::Instance().score, 2);
    EXPECT_EQ(engine::Rumble::played(), 1) << "a Perfect rumbles a controller";
    EXPECT_EQ(CanvasController::Instance().scoreText.Get()->text, "2");
    engine::Image& label = *MapController::Instance().imgPerfect.Get();
    EXPECT_TRUE(label.gameObject().activeSelf());
    EXPECT_EQ(label.sprite, "label_perfect.png");
    // The distances are now 0.4 and 0.3, too far apart for a Perfect, so this star is a Good worth
    // 1 point.
    Meet(Item("Star", TypeMapObjectItem::Star, {0.4F, 1.5F, 1}));
    EXPECT_EQ(label.sprite, "label_good.png");
    EXPECT_EQ(engine::Rumble::played(), 1) << "a Good does not";
    // A diamond is a star from the same pool changed by changeDiamond(). It lies at the Good
    // star's place, yet gives 5 points, so its score does not depend on the lateral match.
    engine::GameObject& diamond = Item("Star", TypeMapObjectItem::Star, {0.4F, 1.5F, 1});
    diamond.GetComponent<StarController>()->changeDiamond();
    Meet(diamond);
    EXPECT_FALSE(diamond.activeSelf());
    EXPECT_EQ(GameManager::Instance().score, 2 + 1 + 5);
    Seconds(0.5);
    EXPECT_FALSE(label.gameObject().activeSelf());
}

// The active pooled effects of this name.
std::vector<engine::GameObject*> ActiveEffects(std::string_view name) {
    std::vector<engine::GameObject*> found;
    for (const auto& handle : PoolerManager::Instance().listEffectPooler) {
        // Pooled effects are switched off after playing, not destroyed, so the pool also lists
        // idle ones. A handle can also be empty, hence both tests before the name is compared.
        engine::GameObject* effect = handle.Get();
        if (effect != nullptr && effect->activeSelf() && effect->name() == name) found.push_back(effect);
    }
    return found;
}

// An ASSERT needs a function without a result and leaves just this helper when it fails, which
// also guards the access to the first element. The calling test goes on with its next check.
void ExpectOneEffectAt(std::string_view name, engine::Vector3 want) {
    const std::vector<engine::GameObject*> effects = ActiveEffects(name);
    ASSERT_EQ(effects.size(), 1U) << name;
    const engine::Vector3 at = effects[0]->transform().position();
    EXPECT_NEAR(at.x, want.x, 1e-4) << name;
    EXPECT_NEAR(at.y, want.y, 1e-4) << name;
    EXPECT_NEAR(at.z, want.z, 1e-4) << name;
}

TEST_F(LevelScene, ContactsShowTheirEffectsJustAboveTheItem) {
    Load("1#2.5");
    Tap();
    Runner().transform().SetPosition({0.3F, 0, 1});
    // The star is met at height 1.5 and the effects are expected 0.2 above it, at its own place
    // and not the runner's. A Perfect brings two: the burst on the star and the judgement's own.
    Meet(Item("Star", TypeMapObjectItem::Star, {-0.3F, 1.5F, 1}));
    ExpectOneEffectAt("TrigerStarPerfect", {-0.3F, 1.7F, 1});
    ExpectOneEffectAt("Perfect", {-0.3F, 1.7F, 1});
    Meet(Item("Star", TypeMapObjectItem::Star, {0.4F, 1.5F, 2}));
    ExpectOneEffectAt("TrigerStar", {0.4F, 1.7F, 2});
    ExpectOneEffectAt("Good", {0.4F, 1.7F, 2});
    // Another Perfect, this time at depth 2.5. The first one's burst stood at depth 1, so finding
    // exactly one shows that it was moved and not doubled.
    Meet(Item("Star", TypeMapObjectItem::Star, {0.3F, 1.5F, 2.5F}));
    ExpectOneEffectAt("Perfect", {0.3F, 1.7F, 2.5F});  // the one judgement burst moves on
    engine::GameObject& diamond = Item("Star", TypeMapObjectItem::Star, {-0.2F, 1.4F, 3});
    diamond.GetComponent<StarController>()->changeDiamond();
    Meet(diamond);
    ExpectOneEffectAt("TrigerDiamond", {-0.2F, 1.6F, 3});
}

TEST_F(LevelScene, TheJudgementBurstGoesOffWhereTheRunnerMeetsTheStar) {
    Load("1#2.5#4");
    // The bot replaces the scripted input and both starts the run and steers, so here the stars
    // are met by real contacts in play.
    AutoplayBot bot;
    engine::Input::SetSource(&bot);
    MapController& map = MapController::Instance();
    int judged = 0;
    for (int frame = 0; frame < 6 * 60 && judged < 3; ++frame) {
        Frames(1);
        const int now = Runner().countPerfect + Runner().countGood;
        // Look at the burst only on a frame in which a star was judged; later the runner has moved
        // on and the distance would say nothing.
        if (now == judged) continue;
        judged = now;
        // A judgement shows either the Perfect or the Good burst. Taking whichever is active lets
        // the test work however well the bot steers.
        engine::GameObject* burst = (map.perfectEffect.Get()->activeSelf() ? map.perfectEffect : map.goodEffect).Get();
        ASSERT_TRUE(burst->activeSelf()) << "judgement " << judged;
        const engine::Vector3 at = burst->transform().position();
        const engine::Vector3 runner = Runner().playerChildObject.Get()->transform().position();
        EXPECT_LT(std::hypot(at.x - runner.x, at.y - runner.y, at.z - runner.z), 1.5F) << "judgement " << judged;
        EXPECT_GT(at.y, 1.0F) << "at the top of the hop, not on the road or at the HUD's height";
    }
    EXPECT_EQ(judged, 3) << "the bot meets every star";
}

TEST_F(LevelScene, AnObstaclePieceIsHitBreaksAndKills) {
    Load("1#2.5#4", 0.5F, "Theme2");
    Tap();
    Seconds(0.3);
    engine::GameObject& piece =
        *PoolerManager::Instance().GetMapObjectItem("Obstacles", TypeMapObjectItem::Obstacles, Theme::Theme2);
    piece.transform().SetPosition({0, 1, 2});
    // Fetched before the contact, since the hit switches the piece off and the check afterwards
    // needs the model's animator.
    engine::Animator& model = *piece.transform().GetChild(0)->gameObject().GetComponent<engine::Animator>();
    engine::Rumble::ResetCount();
    Runner().OnItemContact(piece);
    EXPECT_EQ(engine::Rumble::played(), 1) << "the crash rumbles a controller";
    // Read after the contact, so the effect is measured from the place where the runner was
    // stopped. It belongs 0.3 above the body.
    const engine::Vector3 body = Runner().playerChildObject.Get()->transform().position();
    EXPECT_TRUE(model.IsTriggerSet("Collision")) << "the piece's first child plays its crash";
    EXPECT_FALSE(piece.activeSelf()) << "it broke apart";
    EXPECT_EQ(Runner().countDie, 1);
    ExpectOneEffectAt("HitObstacles", body + engine::Vector3{0, 0.3F, 0});
}

TEST_F(LevelScene, LandingsRaiseSmokeAndTheFinishSetsOffTenFireworksAhead) {
    // With a single beat at 1.0 s, the first hop lands at 2.0 s and is also the last, so the final
    // sequence begins at that landing.
    Load("1");
    Tap();
    Seconds(2.0);
    Frames(2);  // landed: the final sequence has begun
    const std::vector<engine::GameObject*> smoke = ActiveEffects("SmokeTrigerRoad");
    ASSERT_EQ(smoke.size(), 1U);
    EXPECT_NEAR(smoke[0]->transform().position().y, 0, 1e-5);
    // The smoke is raised about 0.2 ahead of the runner, but the runner has moved on by some
    // frames of 4/60 units. The tolerance covers that.
    EXPECT_NEAR(smoke[0]->transform().position().z, Runner().transform().position().z + 0.2F, 0.2F);
    // Fireworks return to their pool after playing, so count the times one goes off.
    int shown = 0;
    // The fireworks of the previous frame. One counts as newly lit when it is active now and was
    // not a frame ago, so a pooled object used twice counts twice.
    std::set<const engine::GameObject*> before;
    for (int frame = 0; frame < 5 * 60; ++frame) {
        std::set<const engine::GameObject*> now;
        for (engine::GameObject* firework : ActiveEffects("FireworkFinnish")) {
            now.insert(firework);
            if (before.count(firework) != 0) continue;
            ++shown;
            const engine::Vector3 at = firework->transform().position();
            EXPECT_TRUE(at.x == -2 || at.x == -1 || at.x == 0 || at.x == 1) << at.x;
            EXPECT_GE(at.y, 2.0F);
            EXPECT_LE(at.y, 2.5F);
            // The place is checked on the frame the firework first shows, because the runner may
            // still be moving while the firework stays where it was set.
            EXPECT_NEAR(at.z, Runner().transform().position().z + 3, 0.25F) << "3 ahead of the runner";
        }
        before = std::move(now);
        Frames(1);
    }
    EXPECT_EQ(shown, 10);
}

TEST_F(LevelScene, GodModePassesObstaclesButNotCars) {
    Load("1#2.5#4");
    Tap();
    Runner().isGodMode = true;
    engine::GameObject& flycam = Item("Flycam", TypeMapObjectItem::Obstacles, {0, 1.4F, 2});
    // The fly-cam is ignored altogether: the hop goes on and the object stays active. The same
    // contact with a car still kills, so god mode covers obstacles and not cars.
    Runner().OnItemContact(flycam);
    EXPECT_TRUE(Runner().isJump);
    EXPECT_TRUE(flycam.activeSelf());
    Runner().OnItemContact(Item("CarBlue", TypeMapObjectItem::Car, {0, 0.4F, 2}));
    EXPECT_FALSE(Runner().isJump);
    EXPECT_EQ(Runner().countDie, 1);
}

TEST_F(LevelScene, TheSteeringHintShowsUntilARunStartsAndComesBackAfterAnEarlyDeathOnTheFirstSongs) {
    const std::string beats = "1#2.5#4#5.5#7#8.5";
    // The hint is looked up at each call because the HUD is built anew with each load.
    // activeInHierarchy also takes in the start panel above it, which is hidden during a run.
    const auto hintShown = [] {
        const engine::GameObject* hint =
            engine::FindWidget(CanvasController::Instance().gameObject(), "StartPanel/SteerHint");
        return hint != nullptr && hint->activeInHierarchy();
    };
    Load(beats, 0.5F, "Theme1", 3);
    EXPECT_TRUE(hintShown()) << "a new player sees it";
    engine::SceneManager::LoadScene(kListSongScene);  // home from the start panel: no run yet
    Frames(2);
    Load(beats, 0.5F, "Theme1", 3);
    EXPECT_TRUE(hintShown());
    Tap();
    Load(beats, 0.5F, "Theme1", 3);
    EXPECT_FALSE(hintShown()) << "a run was started with it";

    // One case names the song, the stars met before the death, and whether the hint should return.
    // Songs 0 and 1 bring it back with up to four stars met; the fifth star, or song 2, does not.
    struct Case {
        int song;
        int starsMet;
        bool back;
    };
    for (const Case c : {Case{0, 0, true}, Case{1, 4, true}, Case{0, 5, false}, Case{2, 0, false}}) {
        SCOPED_TRACE("song " + std::to_string(c.song) + ", " + std::to_string(c.starsMet) + " stars met");
        // Marks the hint as seen before each case. A case that brought it back would otherwise
        // pass its result on to the next one through the stored preference.
        engine::PlayerPrefs::SetInt(SteerHint::kSeenKey, 1);
        selected_ = c.song;
        Load(beats, 0.5F, "Theme1", 3);
        Tap();
        // Sets the count of met stars directly, so the death can be early or late without playing
        // up to it.
        Runner().countGood = c.starsMet;
        Runner().OnItemContact(Item("Flycam2", TypeMapObjectItem::Obstacles, {0, 1.4F, 2}));
        Seconds(2.5);
        ASSERT_TRUE(CanvasController::Instance().panelContinue.Get()->activeSelf());
        CanvasController::Instance().GameContinue();  // the video was watched
        Frames(1);
        EXPECT_EQ(hintShown(), c.back) << "on the continue's start panel";
        // A fresh load reads the stored mark again, so the hint's return has to be saved and not
        // just shown on the continue's panel.
        Load(beats, 0.5F, "Theme1", 3);
        EXPECT_EQ(hintShown(), c.back) << "on the next try";
    }
}

TEST_F(LevelScene, DeathOffersTheContinueOnTheHudsClock) {
    Load("1#2.5#4#5.5");
    Tap();
    Seconds(0.5);
    Runner().OnItemContact(Item("Flycam2", TypeMapObjectItem::Obstacles, {0, 1.4F, 2}));
    // The failure carries the song's own parameters plus the run's. Apart from the score and
    // currency, the added values are fixed texts and are compared as they are sent.
    nlohmann::json fail = SongParams();
    fail.update(
        {{"progress", "%"}, {"score", 0}, {"currency", 0}, {"challenge", "null"}, {"obstacle", "platfrom_name"}});
    EXPECT_EQ(LastParams("song_fail"), fail);
    EXPECT_EQ(Body().currentStateName(), "Dead");
    EXPECT_FALSE(MusicManager::Instance().audioSource.Get()->isPlaying());
    CanvasController& hud = CanvasController::Instance();
    // The clock from the death: the offer comes at 2 s, checked at 1.9 and 2.1. No thanks follows
    // at about 5 s, and the result panel at about 8 s if the player does nothing.
    Seconds(1.9);
    EXPECT_FALSE(hud.panelContinue.Get()->activeSelf());
    Seconds(0.2);
    EXPECT_TRUE(hud.panelContinue.Get()->activeSelf());
    EXPECT_FALSE(hud.btnNothank.Get()->activeSelf());
    Seconds(3);
    EXPECT_TRUE(hud.btnNothank.Get()->activeSelf());
    EXPECT_FALSE(hud.resultRequested);
    Seconds(3);
    EXPECT_TRUE(hud.endgamePanel.Get()->activeSelf());
    EXPECT_EQ(hud.txtNameSong.Get()->text, "Test Song");
    EXPECT_EQ(hud.txtScore.Get()->text, "0");
    EXPECT_EQ(GameManager::Instance().outcome, "dead");
}

TEST_F(LevelScene, EachDeathReportsTheRunsScoreSoFar) {
    Load("1#2.5#4#5.5");
    Tap();
    Seconds(0.5);
    GameManager::Instance().PlusScore(7);
    Runner().OnItemContact(Item("CarBlue", TypeMapObjectItem::Car, {0, 0.4F, 3}));
    EXPECT_EQ(LastParams("song_fail")["score"], 7);
    CanvasController& hud = CanvasController::Instance();
    // There are no ad objects in this fixture, so the HUD is told to grant the continue without a
    // video.
    hud.grantContinueWithoutVideo = true;
    Seconds(2.1);
    hud.btnContinueClick();
    Frames(2);
    Tap();
    Seconds(0.2);
    GameManager::Instance().PlusScore(5);
    // The second contact is at the runner's own depth. The score is now 7 from before the continue
    // plus 5, so the report must say 12.
    Runner().OnItemContact(Item("CarYellow", TypeMapObjectItem::Car, {0, 0.4F, Runner().transform().position().z}));
    EXPECT_EQ(CountEvents("song_fail"), 2);
    EXPECT_EQ(LastParams("song_fail")["score"], 12) << "the score carried over the continue";
}

TEST_F(LevelScene, TheBestScoreAndRankNeverGoDown) {
    Load("1#2.5#4#5.5");
    // Stored score and rank, the run's score and percent, then what should be stored afterwards.
    // Score and rank are raised separately, as the last row shows: 9 replaces 3 while 10 percent
    // leaves the rank at 2.
    struct Case {
        int storedScore;
        int storedRank;
        int runScore;
        float percent;
        int bestScore;
        int bestRank;
    };
    const Case cases[] = {
        {10, 3, 4, 35, 10, 3},  // a worse run keeps both
        {4, 1, 10, 95, 10, 3},  // a better run raises both
        {7, 2, 7, 55, 7, 2},    // an equal run changes nothing
        {0, 0, 0, 0, 0, 0},     // a first run at nothing stores nothing above 0
        {3, 2, 9, 10, 9, 2},    // a higher score with a lower rank raises only the score
    };
    GameManager& game = GameManager::Instance();
    for (const Case& c : cases) {
        PlayerProgressController::setHigScoreMusic(0, c.storedScore);
        PlayerProgressController::setRankMusic(0, c.storedRank);
        // RecordResult() takes a result only while the outcome is empty. Clearing it makes one
        // loaded level serve all the cases as if each were a new run.
        game.outcome.clear();
        game.score = c.runScore;
        MapController::Instance().percentGame = c.percent;
        game.RecordResult("dead");
        EXPECT_EQ(PlayerProgressController::getHigScoreMusic(0), c.bestScore) << c.storedScore << " vs " << c.runScore;
        EXPECT_EQ(PlayerProgressController::getRankMusic(0), c.bestRank) << c.storedRank << " at " << c.percent << "%";
        // The first call has set the outcome, so a second end with 100 points more must leave the
        // stored best alone.
        game.score = c.runScore + 100;
        game.RecordResult("complete");
        EXPECT_EQ(PlayerProgressController::getHigScoreMusic(0), c.bestScore) << "only the first end of a run counts";
    }
}

TEST_F(LevelScene, ContinueResumesAtTheLandingPointWithTheMusicThere) {
    Load("1#2.5#4#5.5");
    Tap();
    Seconds(2.2);  // in the hop to beat 1 (2.5 s), which lands at 3.0 s
    // The second hop has begun, so the index is 2 although the runner is still on its way to the
    // second beat.
    ASSERT_EQ(Runner().indexBeatJump, 2);
    engine::GameObject& car = Item("TruckBlue", TypeMapObjectItem::Car, {0, 0.4F, 9});
    // The car is driving when it hits the runner, so the continue has to remove a moving car too.
    car.GetComponent<CarController>()->isMove = true;
    const int scoreAtDeath = GameManager::Instance().score;
    Runner().OnItemContact(car);
    CanvasController& hud = CanvasController::Instance();
    hud.grantContinueWithoutVideo = true;
    Seconds(2.1);
    hud.btnContinueClick();
    Frames(2);
    EXPECT_FALSE(hud.panelContinue.Get()->activeSelf());
    EXPECT_TRUE(hud.startPanel.Get()->activeSelf());
    EXPECT_FALSE(GameManager::Instance().isStartGame);
    // The run resumes where the interrupted hop would have landed: 3.0 s on the clock and 3.0 x 4
    // = 12 in depth. Music, clock and place must agree or the beats would no longer fit the stars.
    EXPECT_NEAR(Runner().currentTime, 3.0F, 1e-5);
    EXPECT_NEAR(Runner().transform().position().z, 3.0F * 4, 1e-4);
    EXPECT_NEAR(MusicManager::Instance().audioSource.Get()->time(), 3.0F, 0.02F);
    EXPECT_FALSE(car.activeSelf()) << "the car that killed the runner leaves";
    EXPECT_EQ(Body().currentStateName(), "Idle");
    // After the continue the level waits at its start panel again, so a second without a tap must
    // leave the clock where it is.
    Seconds(1);
    EXPECT_NEAR(Runner().currentTime, 3.0F, 1e-5) << "the clock waits for the tap";
    Tap();
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"song_start", "tutorial_finish", "song_fail", "button_click",
                                                      "song_start", "tutorial_finish"}))
        << "the resumed run starts again";
    EXPECT_TRUE(MusicManager::Instance().audioSource.Get()->isPlaying());
    EXPECT_NEAR(MusicManager::Instance().audioSource.Get()->time(), 3.0F, 0.05F)
        << "the music resumes from the landing point, not from the song's start";
    Frames(1);
    EXPECT_EQ(Runner().indexBeatJump, 3) << "the next hop goes to the beat after the interrupted one";
    // The hop from 3.0 s to beat 4.0 lasts twice one second. Going again to beat 2.5, which
    // already lies behind the landing point, would give no usable hop.
    EXPECT_NEAR(Runner().timeJump, 2 * (4.0F - 3.0F), 0.05F);
    EXPECT_GE(GameManager::Instance().score, scoreAtDeath) << "a continue keeps the score";
    // A second death ends the run at once.
    Runner().OnItemContact(Item("CarBlue", TypeMapObjectItem::Car, {0, 0.4F, 14}));
    EXPECT_TRUE(hud.resultRequested);
    EXPECT_EQ(GameManager::Instance().outcome, "dead");
}

TEST_F(LevelScene, ADeathBeforeAWaitingHopBeginsKeepsTheBodyDown) {
    Load("1#2.5#4");
    Tap();  // the first hop waits for the next frame
    // The contact comes between the tap and the frame in which the hop would begin. The waiting
    // hop has to be dropped, or it would lift the dead runner and replace its pose.
    Runner().OnItemContact(Item("CarBlue", TypeMapObjectItem::Car, {0, 0.4F, 1}));
    Frames(2);
    EXPECT_EQ(Runner().indexBeatJump, 0);
    EXPECT_EQ(Body().currentStateName(), "Dead");
    EXPECT_NEAR(Runner().playerChildObject.Get()->transform().localPosition().y, 0, 1e-5);
}

TEST_F(LevelScene, AContinueWithoutAVideoIsDeclinedAndLeavesAWayOut) {
    Load("1#2.5#4");
    Tap();
    Seconds(0.5);
    Runner().OnItemContact(Item("CarBlue", TypeMapObjectItem::Car, {0, 0.4F, 3}));
    Seconds(2.1);
    CanvasController& hud = CanvasController::Instance();
    ASSERT_FALSE(hud.btnNothank.Get()->activeSelf());
    // Nothing answers a video request in this fixture, so the click is declined at once. The No
    // thanks button then comes up early, before its usual three seconds.
    hud.btnContinueClick();
    Frames(1);
    EXPECT_FALSE(hud.viewVideoContineu);
    EXPECT_TRUE(hud.panelContinue.Get()->activeSelf());
    EXPECT_TRUE(hud.btnNothank.Get()->activeSelf()) << "the failed video leaves the No-thanks button";
    // Longer than the whole countdown of about 6 s. In this case the click stopped it for good, so
    // the button is the player's way to the result.
    Seconds(8);
    EXPECT_FALSE(hud.resultRequested) << "the stopped countdown does not come back";
    hud.btnNothank.Get()->GetComponent<engine::Button>()->Click();
    EXPECT_TRUE(hud.resultRequested);
    EXPECT_TRUE(hud.endgamePanel.Get()->activeSelf());
}

TEST_F(LevelScene, TheFinalHopTakesOneSecondAndEndsHalfAUnitAhead) {
    Load("1");
    Tap();
    Seconds(2.0);  // the landing after the last beat
    Frames(2);
    ASSERT_EQ(CountEvents("song_end"), 1);
    // The hop moves the body relative to the runner's root, so its height, depth and side are read
    // as local positions.
    const engine::Transform& body = Runner().playerChildObject.Get()->transform();
    float highest = 0;
    int airborne = 0;
    // 75 frames are 1.25 s, a little longer than the hop. Two of its frames ran before the loop,
    // so about 58 of the 60 are counted in the air.
    for (int frame = 0; frame < 75; ++frame) {
        Frames(1);
        highest = std::max(highest, body.localPosition().y);
        if (body.localPosition().y > 1e-3F) ++airborne;
    }
    EXPECT_NEAR(airborne, 58, 2) << "in the air for one second";
    EXPECT_NEAR(highest, 1.0F, 0.02F) << "a hop one unit high";
    EXPECT_NEAR(body.localPosition().z, 0.5F, 1e-4) << "lands half a unit ahead of the runner's origin";
    EXPECT_NEAR(body.localPosition().x, 0, 1e-4);
}

TEST_F(LevelScene, TheJudgementLabelsTextAndPillChangeInTheSameFrame) {
    Load("1#2.5#4#5.5#7#8.5");
    AutoplayBot bot;
    // The bot plays the whole song, so the label changes between judgements in real play and not
    // by calls made for the test.
    engine::Input::SetSource(&bot);
    const engine::Image& pill = *MapController::Instance().imgPerfect.Get();
    const HopFeedback& feedback = *pill.gameObject().GetComponent<HopFeedback>();
    const engine::Text& text = *feedback.label.Get();
    int shown = 0;
    for (int frame = 0; frame < 10 * 60; ++frame) {
        Frames(1);
        // While the label is hidden its text and sprite may be left over from before, so those
        // frames are not compared.
        if (!pill.gameObject().activeSelf()) continue;
        ++shown;
        const bool perfectPill = pill.sprite == feedback.perfectSprite;
        // The text is matched by its beginning, since more may follow the word PERFECT. Either
        // both say Perfect or neither does; a frame with one of each means they were set at
        // different times.
        EXPECT_EQ(perfectPill, text.text.rfind("PERFECT", 0) == 0) << text.text << " on " << pill.sprite;
    }
    EXPECT_GT(shown, 0);
    // A Good after Perfects: the same call names both.
    Runner().transform().SetPosition({0, 0, Runner().transform().position().z});
    MapController::Instance().RandomGoodOrPerfectEffect(1);
    EXPECT_EQ(pill.sprite, feedback.goodSprite);
    EXPECT_EQ(text.text, "GOOD");
}

TEST_F(LevelScene, TheJudgementLabelStaysHalfASecond) {
    Load("1#2.5");
    Tap();
    engine::Image& label = *MapController::Instance().imgPerfect.Get();
    Meet(Item("Star", TypeMapObjectItem::Star, {0, 1.5F, 1}));
    int shown = 0;
    // Counted in frames from the judgement. The limit of 120 ends the loop if the label stays up;
    // half a second is 30 frames.
    while (label.gameObject().activeSelf() && shown < 120) {
        Frames(1);
        ++shown;
    }
    EXPECT_NEAR(shown, 30, 1) << "frames at 60 per second";
}

TEST_F(LevelScene, CompletionHopsStopsStrikesThePoseAndAsksForTheResult) {
    Load("1");
    Tap();
    // The timeline checked here: the last landing at 2.0 s starts a hop of one second, the runner
    // stops in its victory pose at 3.0, the result is requested by 5.0 and its panel opens by 7.0.
    Seconds(2.0);  // lands at 2.0 s: the final sequence starts
    Frames(2);
    EXPECT_EQ(LastParams("song_end"), SongParams());
    EXPECT_EQ(Body().currentStateName(), "Arcobatic");
    EXPECT_GT(Runner().speedForward, 0);
    Seconds(1.0);
    EXPECT_EQ(Runner().speedForward, 0);
    EXPECT_EQ(Body().currentStateName(), "Victory");
    CanvasController& hud = CanvasController::Instance();
    EXPECT_FALSE(hud.resultRequested);
    Seconds(2.0);
    EXPECT_TRUE(hud.resultRequested);
    // Asking for the result and showing it are two steps. On completion about two seconds lie
    // between them, so the panel must still be closed here.
    EXPECT_FALSE(hud.endgamePanel.Get()->activeSelf());
    Seconds(2.0);
    EXPECT_TRUE(hud.endgamePanel.Get()->activeSelf());
    EXPECT_EQ(GameManager::Instance().outcome, "complete");
    EXPECT_EQ(MapController::Instance().percentGame, 100);
    EXPECT_EQ(PlayerProgressController::getRankMusic(0), 3);
}

TEST_F(LevelScene, EachBeatGetsItsStarAndAFlycamOrACarWhereTheSeedPutsThem) {
    std::string beats;
    // Fourteen beats from 1.0 s, 1.5 s apart. The first four are spawned at load, so ten are left
    // for the loop below.
    for (int i = 0; i < 14; ++i) beats += (i > 0 ? "#" : "") + std::to_string(1 + 1.5 * i);
    Load(beats);
    MapController& map = MapController::Instance();
    PoolerManager& pools = PoolerManager::Instance();
    const float y0 = map.posYSpawnStar;
    // Finds an active pooled object by its depth. Neighbouring beats are 6 units apart, so depth
    // alone tells one beat's hazard from the next.
    const auto activeAt = [](const std::vector<engine::Handle<engine::GameObject>>& list, float z) {
        engine::GameObject* found = nullptr;
        for (const auto& handle : list) {
            engine::GameObject* item = handle.Get();
            if (item != nullptr && item->activeSelf() && std::fabs(item->transform().position().z - z) < 1e-3F)
                found = item;
        }
        return found;
    };
    int flycams = 0;
    int cars = 0;
    // Each beat gets its own seed, so the draws differ from beat to beat yet can be repeated
    // exactly: once by the test to predict, once by the spawner.
    for (std::uint64_t seed = 1; map.indexCreateObject < map.countBeat; ++seed) {
        const int i = map.indexCreateObject;
        const float depth = map.listBeatPosition[static_cast<std::size_t>(i)].z;
        // The draws in the spawner's order: placement kind, star, companion.
        StarPath path = map.starPath;
        // The first draw, the placement kind, is not used for this theme's check but has to be
        // made. Leaving it out would shift the draws that follow, and the predictions would not
        // fit.
        engine::Random::InitState(seed);
        (void)engine::Random::RangeInclusive(0, 2);
        const float starX = path.Next(1.5F);
        // Of the four values 0 to 3, zero brings a car and the others a fly-cam. The fly-cam's
        // side follows from the star's, while a car draws its own place and then its model.
        const bool flycam = engine::Random::RangeInclusive(0, 3) != 0;
        const float companionX = flycam ? FlycamStartX(starX) : engine::Random::Range(-0.4F, 0.4F);
        const int carIndex = flycam ? -1 : engine::Random::RangeInclusive(0, 4);

        // Back to the same seed, so the spawner now makes the draws that were just predicted.
        engine::Random::InitState(seed);
        map.SpawnNextMapObjectItem();
        EXPECT_EQ(map.nameFlycamSpawn, i % 2 == 0 ? "Flycam2" : "Flycam") << "the first beat takes Flycam2";
        const engine::Vector3 star = map.starObject.Get()->transform().position();
        EXPECT_NEAR(star.x, starX, 1e-5) << i;
        // The star appears 0.7 below the height where it comes to rest. The recorded position is
        // the resting one, which is why the two heights differ.
        EXPECT_NEAR(star.y, y0 - 0.7F, 1e-5) << i;
        EXPECT_NEAR(star.z, depth, 1e-4) << i;
        const engine::Vector3 settle = map.listPositionStar.back();
        EXPECT_NEAR(settle.y, y0, 1e-5) << "the star settles 0.7 higher";
        if (flycam) {
            ++flycams;
            // The hazard stands deeper than its star: a fly-cam 1.5 units behind it, a car 5
            // units, from where it drives towards the runner.
            engine::GameObject* item = activeAt(pools.listObstaclesPooler, depth + 1.5F);
            ASSERT_NE(item, nullptr) << i;
            EXPECT_EQ(item->name(), map.nameFlycamSpawn);
            EXPECT_NEAR(item->transform().localPosition().x, companionX, 1e-5) << i;
            EXPECT_NEAR(item->transform().position().y, y0 - 0.7F, 1e-5) << i;
        } else {
            ++cars;
            engine::GameObject* item = activeAt(pools.listCarPooler, depth + 5);
            ASSERT_NE(item, nullptr) << i;
            EXPECT_EQ(item->name(), map.nameCar[static_cast<std::size_t>(carIndex)]);
            EXPECT_NEAR(item->transform().position().x, companionX, 1e-5) << i;
            EXPECT_NEAR(item->transform().position().y, y0 - 1.1F, 1e-5) << i;
            EXPECT_TRUE(item->GetComponent<CarController>()->isMove);
        }
    }
    // Makes sure that both branches above were run. If no car had come up, its checks would have
    // passed without testing anything.
    EXPECT_GT(flycams, 0);
    EXPECT_GT(cars, 0);
}

TEST_F(LevelScene, ASafeOpeningPlacesNoHazardUntilTheFirstStarsAreMetAndKeepsTheRestOfTheMap) {
    const std::string beats = "1#2.5#4#5.5#7#8.5#10#11.5#13#14.5#16#17.5#19#20.5#22#23.5";
    // Counts the active obstacles and cars together. The difference around one spawn tells whether
    // that beat brought a hazard.
    const auto hazards = [] {
        int active = 0;
        PoolerManager& pools = PoolerManager::Instance();
        for (auto* list : {&pools.listObstaclesPooler, &pools.listCarPooler}) {
            for (const auto& handle : *list) active += handle.Get() != nullptr && handle.Get()->activeSelf() ? 1 : 0;
        }
        return active;
    };
    // Every beat spawned, the runner having met `met` stars from the start.
    const auto spawnAll = [&](int met) {
        Load(beats);
        MapController& map = MapController::Instance();
        // Set after the load, so the beats spawned during the load are placed with no star met.
        // The value takes effect for the beats spawned below.
        Runner().countGood = met;
        std::vector<int> hazardsAt;
        while (map.indexCreateObject < map.countBeat) {
            const int before = hazards();
            map.SpawnNextMapObjectItem();
            hazardsAt.push_back(hazards() - before);
        }
        return std::pair{hazardsAt, map.listPositionStar};
    };
    (void)spawnAll(0);  // the first load of a test draws for objects made once; compare later ones
    const auto [plainHazards, plainStars] = spawnAll(0);
    // Sixteen beats less the four spawned at load leave twelve, and each brings exactly one hazard
    // when the safe opening is off.
    EXPECT_EQ(plainHazards, std::vector<int>(12, 1)) << "without it every beat brings its fly-cam or car";

    safeOpeningStars_ = 3;
    const auto [tapOnly, tapOnlyStars] = spawnAll(0);
    std::vector<int> lateHazards(8, 0);  // beats 4..11: the first four were spawned at load
    // Three stars at four beats each make twelve beats without a hazard. Four of them were spawned
    // at load, so eight zeros are followed by four ones for beats 12 to 15.
    lateHazards.resize(12, 1);
    EXPECT_EQ(tapOnly, lateHazards) << "a player who meets no star gets hazards after four beats a star";
    // The stars must not move when the hazards are left out. That holds only while the safe
    // opening leaves the random draws of the star path as they are.
    EXPECT_EQ(tapOnlyStars, plainStars) << "the stars wait where they would have been";
    const auto [steered, steeredStars] = spawnAll(3);
    EXPECT_EQ(steered, std::vector<int>(12, 1)) << "three stars met: the opening is over";

    // The catalogue carries it; a negative one is refused with the song's key.
    EXPECT_EQ(
        ReadDataSong(R"({"songs": [{"s_Name": "A", "safeOpeningStars": 3}]})", "c.json").songs[0].safeOpeningStars, 3);
    // A negative count is refused when the catalogue is read, so the map does not have to deal
    // with one.
    EXPECT_THROW((void)ReadDataSong(R"({"songs": [{"s_Name": "A", "safeOpeningStars": -1}]})", "c.json"),
                 engine::JsonError);
}

TEST_F(LevelScene, TheMapPlacesGateAndRoadEndBehindTheLastLandingAndTheMarkerCountsTheStars) {
    Load("1#2.5#4");  // landings 2, 3 and 5 s; 4 units a second
    MapController& map = MapController::Instance();
    EXPECT_EQ(Runner().countJump, 3);
    EXPECT_NEAR(map.percentOneBeat, 100.0F / 3, 1e-4);
    // The last landing is at 5 s and so at depth 20. The gate stands 10 behind it and the end of
    // the road 3 behind it.
    EXPECT_NEAR(map.finishGate()->transform().position().z, 5 * 4 + 10, 1e-4);
    EXPECT_NEAR(map.crossEndRoad.Get()->transform().position().z, 5 * 4 + 3, 1e-4);
    const float progressY = CanvasController::Instance().posProgress.y;
    for (const auto* effect : {&map.perfectEffect, &map.goodEffect}) {
        ASSERT_NE(effect->Get(), nullptr);
        EXPECT_FALSE(effect->Get()->activeSelf());
        EXPECT_NEAR(effect->Get()->transform().position().y, progressY - 0.05F, 1e-4);
    }
    engine::GameObject& marker = *map.nextDestinationEffect.Get();
    // The marker is compared with the stored resting place of a star, in all three axes, so a
    // marker at the right depth but on the wrong side fails.
    const auto markerOn = [&](int star) {
        const engine::Vector3 at = marker.transform().position();
        const engine::Vector3 want = map.listPositionStar[static_cast<std::size_t>(star)];
        return std::fabs(at.x - want.x) < 1e-5F && std::fabs(at.y - want.y) < 1e-5F && std::fabs(at.z - want.z) < 1e-5F;
    };
    EXPECT_TRUE(markerOn(0));
    EXPECT_TRUE(marker.transform().GetChild(0)->gameObject().activeSelf()) << "star look";
    EXPECT_FALSE(marker.transform().GetChild(1)->gameObject().activeSelf());
    // Placed a hundredth short of the star's depth and then exactly on it, to fix the boundary:
    // reaching the depth counts as passing the star.
    Runner().transform().SetPosition({0, 0, map.listPositionStar[0].z - 0.01F});
    Frames(1);
    EXPECT_EQ(map.indexStar, 0) << "not yet at the star's depth";
    Runner().transform().SetPosition({0, 0, map.listPositionStar[0].z});
    Frames(1);
    EXPECT_EQ(map.indexStar, 1);
    EXPECT_NEAR(map.percentGame, 100.0F / 3, 1e-4);
    EXPECT_TRUE(markerOn(1));
    // A jump past both remaining stars. The index stops at 2, the last star, and does not run past
    // the end of the list, while the percentage still reaches 100.
    Runner().transform().SetPosition({0, 0, map.listPositionStar[2].z + 1});
    Frames(2);
    EXPECT_EQ(map.indexStar, 2);
    EXPECT_FALSE(marker.activeSelf()) << "passing the last star hides the marker";
    EXPECT_EQ(map.percentGame, 100);
    EXPECT_FALSE(map.checkSpawnNextDestinationEffect);
}

TEST_F(LevelScene, MilestonesTurnStarsIntoDiamondsAndBendTheWorld) {
    std::string beats;
    // With forty beats each one is 2.5 percent, so 20 percent falls on the eighth beat. The steps
    // are small enough that no milestone is missed.
    for (int i = 1; i <= 40; ++i) beats += (i > 1 ? "#" : "") + std::to_string(i);
    Load(beats, 0.5F);
    MapController& map = MapController::Instance();
    CurvedWorldController& bend = *map.curvedControl.Get()->GetComponent<CurvedWorldController>();
    struct Milestone {
        int percent;
        const char* sign;
        float bendAfter;
    };
    // The percentage, the sign's picture and the bend that should hold after it. The bend swings
    // between 5 and -5 and returns to 0 at the last milestone.
    const Milestone milestones[] = {
        {20, "percent_20.png", 5}, {40, "percent_40.png", -5}, {60, "percent_60.png", 5}, {80, "percent_80.png", 0}};
    for (const Milestone& m : milestones) {
        // The first milestone may come with the beats spawned at load.
        while (map.dem < m.percent && map.indexCreateObject < map.countBeat) {
            map.SpawnNextMapObjectItem();
            // Still short of the milestone after this spawn, so the beat must have brought an
            // ordinary star.
            if (map.dem < m.percent) {
                EXPECT_EQ(map.starObject.Get()->tag(), "Star") << "a star between the milestones, before " << m.percent;
            }
        }
        ASSERT_EQ(map.dem, m.percent);
        const int spawned = static_cast<int>(map.percentBeatSpawn);
        // A milestone is taken from its percentage up to 4 percent above it, so a beat that does
        // not hit the number exactly still sets it off.
        EXPECT_GE(spawned, m.percent);
        EXPECT_LE(spawned, m.percent + 4);
        // indexCreateObject already points at the next beat, so the star just spawned has the
        // index before it. demdiamond must name that one.
        EXPECT_EQ(map.demdiamond, map.indexCreateObject - 1) << "the star just spawned";
        EXPECT_EQ(map.starObject.Get()->tag(), "Diamond") << m.percent;
        EXPECT_EQ(map.displayPercentObject.Get()->sprite, m.sign);
        const engine::Vector3 sign = map.displayPercentObject.Get()->transform().position();
        const engine::Vector3 star = map.listPositionStar[static_cast<std::size_t>(map.demdiamond)];
        // The list holds the star's resting height. Taking off 0.7 gives the height it was spawned
        // at, and the sign is placed 1 above that.
        EXPECT_NEAR(sign.y, star.y - 0.7F + 1, 1e-4) << "the sign stands 1 above the star as it was spawned";
        EXPECT_NEAR(sign.z, star.z, 1e-4);
        Seconds(4);  // the longest bend: 200 steps, one a frame
        EXPECT_NEAR(bend.verticalBend, m.bendAfter, 1e-3) << m.percent;
        // The marker has two looks as children, the star first and the diamond second. Moving it
        // to the diamond's index must swap them.
        map.SetPossitionNextDestinationEffect(map.demdiamond);
        engine::GameObject& marker = *map.nextDestinationEffect.Get();
        EXPECT_TRUE(marker.transform().GetChild(1)->gameObject().activeSelf()) << "the marker's diamond look";
        EXPECT_FALSE(marker.transform().GetChild(0)->gameObject().activeSelf());
    }
    while (map.indexCreateObject < map.countBeat) {
        map.SpawnNextMapObjectItem();
        EXPECT_EQ(map.starObject.Get()->tag(), "Star") << "no milestone after 80";
    }
    Seconds(4);
    EXPECT_EQ(map.dem, 80);
    EXPECT_NEAR(bend.verticalBend, 0, 1e-3);
}

TEST_F(LevelScene, AStarThatWasADiamondComesBackFromThePoolAsAStar) {
    std::string beats;
    for (int i = 1; i <= 40; ++i) beats += (i > 1 ? "#" : "") + std::to_string(i);
    Load(beats, 0.5F);
    MapController& map = MapController::Instance();
    while (map.dem == 0 && map.indexCreateObject < map.countBeat) map.SpawnNextMapObjectItem();
    // The star object of the latest spawn, which is the one that met the milestone. Its address is
    // kept to recognize it when the pool hands it out again.
    engine::GameObject& diamond = *map.starObject.Get();
    ASSERT_EQ(diamond.tag(), "Diamond");
    // Passed and recycled: it is the first free star of the pool, so the next spawn takes it.
    diamond.SetActive(false);
    map.SpawnNextMapObjectItem();
    ASSERT_TRUE(diamond.activeSelf()) << "the former diamond was handed out again";
    // Guards the test itself: if the second spawn were a milestone too, a diamond would be right
    // and the checks below would mean nothing.
    ASSERT_NE(map.demdiamond, map.indexCreateObject - 1) << "the reuse is no milestone of its own";
    EXPECT_EQ(diamond.tag(), "Star");
    // changeDiamond() altered the tag, the visible child and the spin. Each has to be set back
    // when the star is reused, or the player would see one thing and score another.
    engine::Transform& looks = *diamond.transform().GetChild(0);
    EXPECT_TRUE(looks.GetChild(0)->gameObject().activeSelf()) << "the star look";
    EXPECT_FALSE(looks.GetChild(1)->gameObject().activeSelf()) << "not the diamond look";
    EXPECT_TRUE(looks.gameObject().GetComponent<Rotate>()->enabled()) << "it spins again";
    // The runner is put at the star's own side and depth, so the match is exact. A Perfect gives 2
    // points where a diamond would give 5.
    Runner().transform().SetPosition({diamond.transform().position().x, 0, diamond.transform().position().z});
    const int score = GameManager::Instance().score;
    Runner().OnItemContact(diamond);
    EXPECT_EQ(GameManager::Instance().score, score + 2) << "scores as a Perfect star, not as a diamond";
}

TEST_F(LevelScene, FewBeatsStepOverTheMilestoneWindows) {
    std::string beats;
    // Twelve beats are about 8.3 percent each, which goes from 16.7 straight to 25. The first
    // milestone is taken between 20 and 24, so it is stepped over, and dem stays at 0 to the end
    // of the map.
    for (int i = 1; i <= 12; ++i) beats += (i > 1 ? "#" : "") + std::to_string(i);
    Load(beats, 0.5F);
    MapController& map = MapController::Instance();
    while (map.indexCreateObject < map.countBeat) map.SpawnNextMapObjectItem();
    EXPECT_EQ(map.dem, 0);
}

TEST_F(LevelScene, ALevelThatCannotBeBuiltSaysWhyAndOffersTheWayHome) {
    struct Case {
        const char* beats;
        int selected;
        const char* error;
    };
    // Two ways to fail: a beat list whose trailing "#" leaves an empty third piece, and a chosen
    // song that the catalogue of three does not have.
    const Case cases[] = {
        {"1#2.5#", 0, "song 0 \"Test Song\": beat piece 3 is empty (trailing \"#\")"},
        {"1#2.5#4", 7, "song 7 is not in the catalogue (3 songs)"},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        Load(c.beats, 0.5F, "Theme1", 3);
        // For the missing song the level is first loaded with song 0, then the stored choice is
        // changed and the scene loaded again. The second load must replace the working level by
        // the error panel.
        if (c.selected != 0) {
            PlayerProgressController::SetMusicPlay(c.selected);
            engine::SceneManager::LoadScene(kLevelScene);
            Frames(2);
        }
        CanvasController& hud = CanvasController::Instance();
        EXPECT_EQ(GameManager::Instance().levelError, c.error);
        EXPECT_TRUE(log.Contains(std::string("level: ") + c.error)) << c.error;
        ASSERT_TRUE(hud.levelErrorPanel.Get()->activeInHierarchy()) << c.error;
        // What remains on the start panel, such as the call to tap, has to be hidden, because a
        // tap cannot start this level.
        for (int k = 0; k < hud.startPanel.Get()->transform().childCount(); ++k) {
            const engine::GameObject& child = hud.startPanel.Get()->transform().GetChild(k)->gameObject();
            if (&child != hud.levelErrorPanel.Get()) {
                EXPECT_FALSE(child.activeSelf()) << child.name() << " invites a tap";
            }
        }
        EXPECT_EQ(hud.LevelErrorShown(), c.error) << "the whole reason, over the panel's lines";
        // The panel splits the reason over several text lines. The limit of 34 characters belongs
        // to one line, while the check above compares them joined.
        for (const auto& line : hud.txtLevelError) EXPECT_LE(line.Get()->text.size(), 34u) << line.Get()->text;
        // The tap and three seconds of waiting try to start the run. A level without beats must
        // not count as finished at once, so neither a start nor an end may be reported.
        Tap();
        Seconds(3);
        EXPECT_FALSE(GameManager::Instance().isStartGame) << c.error;
        EXPECT_EQ(CountEvents("song_start"), 0) << c.error;
        EXPECT_EQ(CountEvents("song_end"), 0) << c.error << ": nothing is reported as completed";
        EXPECT_EQ(GameManager::Instance().outcome, "") << c.error;
        hud.levelErrorHomeButton.Get()->Click();
        Frames(1);
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name, kListSongScene) << c.error;
        engine::FrameLoop::Reset();
        standin::EngineAnalytics::Instance().Configure({});
    }
}

TEST_F(LevelScene, APaidContinueClearsTheHazardsAtAndJustAheadOfTheContinuePoint) {
    Load("1#2.5#4#5.5#7#8.5");
    Tap();
    Seconds(2.2);  // in the hop to beat 1 (2.5 s), which lands at 3.0 s: the continue is at depth 12
    // The continue point is at depth 12 and the runner covers 4 units a second. The objects stand
    // just behind it, on it, 3 ahead, 8 ahead but driving closer, and 18 ahead.
    engine::GameObject& killer = Item("TruckBlue", TypeMapObjectItem::Car, {0, 0.4F, 9});
    engine::GameObject& standing = Item("CarBlue", TypeMapObjectItem::Car, {0, 0.4F, 12});
    engine::GameObject& behind = Item("CarYellow", TypeMapObjectItem::Car, {0, 0.4F, 11});
    engine::GameObject& ahead = Item("Flycam2", TypeMapObjectItem::Obstacles, {0, 1.4F, 15});
    engine::GameObject& driving = Item("BusBlue", TypeMapObjectItem::Car, {0, 0.4F, 20});
    // What is cleared depends on movement as well as distance. Standing still, a car 8 units ahead
    // would be two seconds away; driving towards the runner it is met sooner.
    driving.GetComponent<CarController>()->isMove = true;
    engine::GameObject& far = Item("BusYellow", TypeMapObjectItem::Car, {0, 0.4F, 30});
    Runner().OnItemContact(killer);
    CanvasController& hud = CanvasController::Instance();
    hud.grantContinueWithoutVideo = true;
    Seconds(2.1);
    hud.btnContinueClick();
    Frames(2);
    ASSERT_TRUE(hud.startPanel.Get()->activeSelf());
    EXPECT_FALSE(killer.activeSelf());
    EXPECT_FALSE(standing.activeSelf()) << "a car standing on the continue point";
    EXPECT_FALSE(behind.activeSelf()) << "a car overlapping the runner from behind";
    EXPECT_FALSE(ahead.activeSelf()) << "a fly-cam met within a second of the tap";
    EXPECT_FALSE(driving.activeSelf()) << "a car driving towards the runner within that second";
    EXPECT_TRUE(far.activeSelf()) << "hazards further ahead stay for the player to avoid";
    Tap();
    // The resumed run is played for the second that the clearing is meant to cover. The death
    // count staying at 1 shows that nothing was left in the way.
    Seconds(1.0);
    EXPECT_EQ(Runner().countDeaths, 1) << "the resumed run survives its first second";
    EXPECT_FALSE(hud.resultRequested);
}

// Reports the focus the test gives it, and the script's pointer and keys.
class FocusInput final : public engine::InputSource {
public:
    // Keeps a reference to the script and does not own it, so the script has to outlive this
    // source.
    explicit FocusInput(engine::ScriptedInput& script) : script_(script) {}
    void Poll(std::int64_t frame, engine::InputFrame& out) override {
        script_.Poll(frame, out);
        // Set after the script has filled in the frame, so the focus given by the test wins over
        // what the script left there.
        out.focused = focused;
    }
    bool focused = true;

private:
    engine::ScriptedInput& script_;
};

TEST_F(LevelScene, TheBackKeyPausesTheRunAndResumeCountsBackIn) {
    Load("1#2.5#4#5.5#7");
    Tap();
    Seconds(1.5);
    PauseController& pause = *CanvasController::Instance().gameObject().GetComponent<PauseController>();
    engine::AudioSource& music = *MusicManager::Instance().audioSource.Get();
    input_.Key(engine::Time::frameCount() + 1, engine::KeyCode::Escape);
    Frames(1);
    ASSERT_TRUE(pause.IsPaused());
    EXPECT_TRUE(pause.pausePanel.Get()->activeSelf());
    // Siblings are drawn in order, the later ones on top. A lower index therefore puts the label
    // beneath the pause panel.
    EXPECT_LT(MapController::Instance().imgPerfect.Get()->transform().GetSiblingIndex(),
              pause.pausePanel.Get()->transform().GetSiblingIndex())
        << "the judgement label is drawn under the pause scrim";
    EXPECT_FALSE(music.isPlaying());
    // Clock, depth and music position are noted while paused. The first two are compared exactly
    // afterwards, since even a tiny drift would move the runner off the beats.
    const float clock = Runner().currentTime;
    const float depth = Runner().transform().position().z;
    const float songAt = music.time();
    Seconds(3);
    EXPECT_EQ(Runner().currentTime, clock) << "the level's clock stands still";
    EXPECT_EQ(Runner().transform().position().z, depth);
    EXPECT_NEAR(music.time(), songAt, 1e-4);
    EXPECT_FALSE(CanvasController::Instance().panelContinue.Get()->activeSelf());

    pause.resumeButton.Get()->Click();
    EXPECT_FALSE(pause.pausePanel.Get()->activeSelf());
    ASSERT_TRUE(pause.txtCountIn.Get()->gameObject().activeSelf());
    std::vector<std::string> shown;
    int frames = 0;
    // The number is recorded whenever it changes, so the list shows the sequence and not its
    // timing. The timing comes from the frame count, with 600 as the limit against an endless
    // count-in.
    while (pause.IsCountingIn() && frames < 600) {
        const std::string text = pause.txtCountIn.Get()->text;
        if (shown.empty() || shown.back() != text) shown.push_back(text);
        EXPECT_EQ(Runner().currentTime, clock) << "nothing moves during the count-in";
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1"}));
    // Three numbers in 1.5 s, half a second each, are 90 frames at 60 a second.
    EXPECT_NEAR(frames, 90, 1) << "a count-in of 1.5 s";
    EXPECT_FALSE(pause.IsPaused());
    EXPECT_FALSE(pause.txtCountIn.Get()->gameObject().activeSelf());
    EXPECT_TRUE(music.isPlaying());
    Seconds(0.5);
    // After the count-in the clock and the music both move on by the same half second from where
    // they stopped, so the pause has not pulled them apart.
    EXPECT_NEAR(Runner().currentTime, clock + 0.5F, 0.05F);
    EXPECT_NEAR(music.time(), songAt + 0.5F, 0.05F);
}

TEST_F(LevelScene, TheProgressBarIsCentredLikeTheScoreInAnyWindowShape) {
    for (const auto& [width, height] : {std::pair{1080, 1920}, std::pair{1920, 1080}, std::pair{2400, 1080}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        // The size is set before the load, so the HUD is built for this window. The three shapes
        // are portrait, landscape and a wider landscape.
        engine::Screen::SetSize(width, height);
        Load("1#2.5#4");
        CanvasController& hud = CanvasController::Instance();
        const auto centre = [](const engine::Component& c) {
            const engine::Rect r = c.GetComponent<engine::RectTransform>()->ScreenRect();
            return r.x + r.width / 2;
        };
        EXPECT_NEAR(centre(*hud.progressObject.Get()), static_cast<float>(width) / 2, 1.0F);
        EXPECT_NEAR(centre(*hud.scoreText.Get()), static_cast<float>(width) / 2, 1.0F);
    }
}

TEST_F(LevelScene, TheSongPlaysAtItsLoudnessGainInTheLevelAndInItsPreview) {
    songGainDb_ = -6.0F;
    Load("1#2.5#4");
    SoundManager::SetMusicVolume(0.5F);
    // A gain in decibels becomes a factor of 10 to the power of gain / 20. For -6 that is about
    // 0.501, so with the music volume at 0.5 the output is about 0.25.
    const float gain = std::pow(10.0F, -6.0F / 20.0F);
    EXPECT_NEAR(MusicManager::Instance().audioSource.Get()->outputVolume(), 0.5F * gain, 1e-4);
    SoundManager& sound = *SoundManager::Instance();
    // The preview plays through the sound manager's own source, not the level's, so the song's
    // gain has to be applied there as well.
    sound.PlayMusic(0, true);
    EXPECT_NEAR(sound.music.Get()->outputVolume(), 0.5F * gain, 1e-4) << "the preview is as loud as the level";
}

TEST_F(LevelScene, ThePausePanelsVolumesTurnTheSongDownWhileTheRunnerWaits) {
    Load("1#2.5#4#5.5#7");
    SoundManager::SetMusicVolume(0.4F);
    Tap();
    Seconds(1.0);
    PauseController& pause = *CanvasController::Instance().gameObject().GetComponent<PauseController>();
    input_.Key(engine::Time::frameCount() + 1, engine::KeyCode::Escape);
    Frames(1);
    ASSERT_TRUE(pause.IsPaused());
    const VolumeSliders& volumes = *pause.volumes.Get();
    EXPECT_EQ(volumes.txtMusicValue.Get()->text, "40%") << "the stored volume is shown";
    ASSERT_EQ(engine::Slider::Focused(), volumes.musicSlider.Get()) << "the keys move the music first";
    EXPECT_TRUE(volumes.musicSlider.Get()->focusMark.Get()->activeInHierarchy());

    // The arrow keys also steer the runner. Its side is noted here to show that a key given to a
    // focused slider does not reach it.
    const float lateral = Runner().transform().position().x;
    input_.Key(engine::Time::frameCount() + 1, engine::KeyCode::RightArrow);
    Frames(2);
    // One press of the key moves the slider by 0.05, from 0.40 to 0.45. The source that plays the
    // level's song is expected to take the new volume while it is paused.
    EXPECT_NEAR(SoundManager::MusicVolume(), 0.45F, 0.01F);
    EXPECT_NEAR(MusicManager::Instance().audioSource.Get()->volume(), 0.45F, 0.01F) << "the level's song follows";
    EXPECT_EQ(Runner().transform().position().x, lateral) << "the key moved the slider, not the runner";

    const engine::Rect effects = volumes.effectsSlider.Get()->GetComponent<engine::RectTransform>()->ScreenRect();
    // Pressed at 30 percent of the slider's width and half its height, so the slider should take
    // the value 0.3 from the place of the press.
    input_.Tap(engine::Time::frameCount() + 1, {effects.x + effects.width * 0.3F, effects.y + effects.height * 0.5F});
    Frames(3);
    EXPECT_NEAR(SoundManager::EffectsVolume(), 0.3F, 0.01F);
    EXPECT_EQ(volumes.txtEffectsValue.Get()->text, "30%");
    EXPECT_TRUE(pause.IsPaused()) << "a press on the panel does not resume";

    pause.resumeButton.Get()->Click();
    // The focus has to be given up on resume. A slider that kept it would go on taking the arrow
    // keys during the run.
    Frames(1);
    EXPECT_EQ(engine::Slider::Focused(), nullptr) << "steering keys are the runner's again";
}

TEST_F(LevelScene, LosingTheFocusPausesAndHomeLeavesOnTheNormalClock) {
    FocusInput focus(input_);
    Load("1#2.5#4#5.5#7");
    // Load() sets the scripted input as the source, so the focus source has to be put in after it.
    engine::Input::SetSource(&focus);
    Tap();
    Seconds(1.0);
    PauseController& pause = *CanvasController::Instance().gameObject().GetComponent<PauseController>();
    focus.focused = false;
    Frames(1);
    ASSERT_TRUE(pause.IsPaused());
    EXPECT_FALSE(MusicManager::Instance().audioSource.Get()->isPlaying());
    focus.focused = true;
    // Getting the focus back is not enough to go on. The panel stays until the resume button is
    // pressed, which then starts the count-in.
    Seconds(1);
    EXPECT_TRUE(pause.pausePanel.Get()->activeSelf()) << "coming back waits for the player";
    pause.resumeButton.Get()->Click();
    // 0.6 s is inside the 1.5 s count-in, so the focus is lost while the level is neither fully
    // paused nor running.
    Seconds(0.6);
    focus.focused = false;
    Frames(1);
    EXPECT_TRUE(pause.pausePanel.Get()->activeSelf()) << "leaving during the count-in pauses again";
    focus.focused = true;
    pause.homeButton.Get()->Click();
    Frames(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, kListSongScene);
    // The pause holds the level's time still. Leaving by the home button skips the resume, so the
    // time scale has to be set back on this way too, or the song list would stand still.
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(LevelScene, NothingPausesAfterTheDeath) {
    Load("1#2.5#4");
    PauseController& pause = *CanvasController::Instance().gameObject().GetComponent<PauseController>();
    Tap();
    Seconds(0.5);
    Runner().OnItemContact(Item("CarBlue", TypeMapObjectItem::Car, {0, 0.4F, 3}));
    // The back key comes right after the death, before the offer is up. Pausing here would hold up
    // the clock that the offer and its countdown run on.
    input_.Key(engine::Time::frameCount() + 1, engine::KeyCode::Escape);
    Frames(1);
    EXPECT_FALSE(pause.IsPaused()) << "the continue offer keeps its countdown";
}

TEST_F(LevelScene, SecondThemeRecordsItsStarsSoTheLevelCanBeFinished) {
    Load("1#2.5#4#5.5#7", 0.5F, "Theme2");
    MapController& map = MapController::Instance();
    // The first four beats are spawned at load. Their stars must be listed in this theme too,
    // because the percentage and the end of the level follow from passing them.
    EXPECT_EQ(map.listPositionStar.size(), 4U);
    EXPECT_FLOAT_EQ(map.listPositionStar[0].x, 0);
    map.SpawnNextMapObjectItem();
    EXPECT_EQ(map.listPositionStar.size(), 5U);
    // Load() has put away the pieces of the first four beats, so those active now belong to the
    // one beat spawned here.
    int pieces = 0;
    for (const auto& handle : PoolerManager::Instance().listObstaclesPooler) {
        const engine::GameObject* piece = handle.Get();
        pieces += piece != nullptr && piece->activeSelf() ? 1 : 0;
    }
    EXPECT_EQ(pieces, 2) << "two obstacle pieces a beat";
}

TEST_F(LevelScene, SecondThemePiecesComeFromTheSidesTheDrawnPlacementNames) {
    Load("1#2.5#4#5.5#7#8.5#10#11.5#13#14.5", 0.5F, "Theme2");
    MapController& map = MapController::Instance();
    PoolerManager& pools = PoolerManager::Instance();
    const float side = map.posXSpawnObstacles;
    const float space = map.spaceStarObstacles;
    std::set<TypeSpawnObjectItem> seen;
    for (std::uint64_t seed = 1; map.indexCreateObject < map.countBeat; ++seed) {
        // The pieces of the beat before are switched off first, so the ones found active after the
        // spawn belong to this beat.
        for (const auto& handle : pools.listObstaclesPooler) {
            if (engine::GameObject* item = handle.Get()) item->SetActive(false);
        }
        engine::Random::InitState(seed);
        // The placement is the spawner's first draw, so drawing once from the same seed predicts
        // it. The generator is then seeded again for the spawner itself.
        const auto type = static_cast<TypeSpawnObjectItem>(engine::Random::RangeInclusive(0, 2));
        seen.insert(type);
        const float depth = map.listBeatPosition[static_cast<std::size_t>(map.indexCreateObject)].z;
        engine::Random::InitState(seed);
        map.SpawnNextMapObjectItem();
        ASSERT_EQ(map.typeSpawnObject, type);
        int left = 0;
        int right = 0;
        for (const auto& handle : pools.listObstaclesPooler) {
            const engine::GameObject* piece = handle.Get();
            if (piece == nullptr || !piece->activeSelf()) continue;
            const engine::Vector3 at = piece->transform().position();
            // A piece starts at the side of the road and moves towards a point near the centre, at
            // the same height and depth. Its starting side tells from which side it came.
            const engine::Vector3 target = piece->GetComponent<MoveToward>()->posMoveToward;
            EXPECT_NEAR(at.z, depth, 1e-4);
            EXPECT_NEAR(target.z, depth, 1e-4);
            EXPECT_NEAR(target.y, at.y, 1e-5);
            if (at.x < 0) {
                ++left;
                EXPECT_NEAR(at.x, -side, 1e-5);
                EXPECT_NEAR(target.x, -space, 1e-5);
            } else {
                ++right;
                EXPECT_NEAR(at.x, side, 1e-5);
                EXPECT_NEAR(target.x, space, 1e-5);
                EXPECT_NEAR(piece->transform().localEulerAngles().y, 180, 1e-3) << "a right piece faces the other way";
            }
        }
        // Center brings one piece from each side. Left and Right name the side that is closed off
        // from the other one: Left sends both pieces from the right, Right sends both from the
        // left.
        const std::pair<int, int> expected = type == TypeSpawnObjectItem::Center ? std::pair{1, 1}
                                             : type == TypeSpawnObjectItem::Left ? std::pair{0, 2}
                                                                                 : std::pair{2, 0};
        EXPECT_EQ((std::pair{left, right}), expected) << static_cast<int>(type);
    }
    // Ten beats less the four at load leave six draws. This makes sure that none of the three
    // placements went untested.
    EXPECT_EQ(seen.size(), 3U) << "every placement came up";
}

TEST_F(LevelScene, TheBotFinishesASecondThemeLevel) {
    auto content = std::make_shared<GameContent>();
    std::string error;
    std::optional<GameContent> loaded = LoadGameContent(&error);
    ASSERT_TRUE(loaded) << error;
    // The theme is changed on the loaded content before it is shared, because the run takes it as
    // it is when the level is built.
    loaded->tuning.theme = "Theme2";
    content = std::make_shared<GameContent>(std::move(*loaded));
    HeadlessRunOptions options;
    options.song = 1;
    // The headless run plays the level with the loaded songs and reports how it ended. On failure
    // the whole result is printed as one line of JSON.
    const HeadlessRunResult result = RunHeadlessLevel(content, options);
    EXPECT_EQ(result.outcome, "complete") << ToJsonLine(result);
    EXPECT_EQ(result.percent, 100);
}

}  // namespace
TEST_F(LevelScene, ResultPanelShowsTheCompletionStarsAndSuggestionsThenGoesHome) {
    Load("1", 0.5F, "Theme1", 3);
    CanvasController& hud = CanvasController::Instance();
    // The played song is 0 and must not be suggested. With three songs that leaves 1 and 2, so the
    // two slots have to show both of them.
    for (const auto& slot : hud.itemNewSong) {
        EXPECT_NE(slot.Get()->idsong, 0);
        EXPECT_EQ(slot.Get()->txtName.Get()->text.rfind("Other ", 0), 0u);
    }
    EXPECT_NE(hud.itemNewSong[0].Get()->idsong, hud.itemNewSong[1].Get()->idsong);
    engine::GameObject& progress = hud.progressObject.Get()->gameObject();
    EXPECT_TRUE(progress.activeInHierarchy());
    Tap();
    Seconds(9.0);  // completion, the closing sequence and the result panel's delay
    ASSERT_TRUE(hud.endgamePanel.Get()->activeSelf());
    EXPECT_FALSE(progress.activeInHierarchy()) << "the bar and its star would stand over the card's top edge";
    auto* display = hud.endgamePanel.Get()->GetComponentInChildren<LoadPersent>();
    ASSERT_NE(display, nullptr);
    Seconds(2.0);  // the bar fills in a second, then three stars 0.3 s apart
    EXPECT_EQ(display->txtPersent.Get()->text, "100% COMPLETED");
    // The star display lies below the result panel's bar. ea is the number of stars to show, three
    // for a complete run, and isEnd says that the last one has appeared.
    auto* stars = display->starEff.Get()->GetComponent<starFxController>();
    EXPECT_EQ(stars->ea, 3);
    EXPECT_TRUE(stars->isEnd);
    for (const auto& star : stars->starFX) EXPECT_TRUE(star.Get()->activeSelf());

    hud.homeButton.Get()->Click();
    Frames(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, kListSongScene);
    // The home button's event is compared as the last button_click, so no other click may be
    // reported after it.
    EXPECT_EQ(LastParams("button_click"), (nlohmann::json{{"back scenes home", "success"}}));
}

TEST_F(LevelScene, NoThanksShowsTheResultWithFreshSuggestionsAndTheCountdownChangesNothing) {
    Load("1#2.5#4#5.5", 0.5F, "Theme1", 6);
    Tap();
    Seconds(0.5);
    Runner().OnItemContact(Item("Flycam2", TypeMapObjectItem::Obstacles, {0, 1.4F, 2}));
    CanvasController& hud = CanvasController::Instance();
    // Six seconds after the death No thanks is showing and the countdown has about two seconds
    // left, so the click comes before its end.
    Seconds(6);
    ASSERT_TRUE(hud.btnNothank.Get()->activeSelf());
    // What the level drew at its start is marked stale: only a fresh draw replaces it.
    for (const auto& slot : hud.itemNewSong) {
        slot.Get()->idsong = 0;
        slot.Get()->txtName.Get()->text = "stale";
    }
    hud.btnNothank.Get()->GetComponent<engine::Button>()->Click();
    EXPECT_TRUE(hud.endgamePanel.Get()->activeSelf());
    EXPECT_FALSE(hud.panelContinue.Get()->activeSelf());
    for (const auto& slot : hud.itemNewSong) {
        EXPECT_NE(slot.Get()->idsong, 0);
        // Name and id are checked against each other, so a slot that changed its song but kept the
        // old text would fail.
        EXPECT_EQ(slot.Get()->txtName.Get()->text, "Other " + std::to_string(slot.Get()->idsong));
    }
    EXPECT_NE(hud.itemNewSong[0].Get()->idsong, hud.itemNewSong[1].Get()->idsong);
    EXPECT_EQ(LastParams("button_click"), (nlohmann::json{{"btnNothanks", "success"}}));
    const std::string name = hud.txtNameSong.Get()->text;
    const std::string score = hud.txtScore.Get()->text;
    // Capturing starts after the click, so the one "GameOver" counted below comes from the
    // countdown running out and not from the button.
    engine::LogCapture log;
    Seconds(2.5);
    EXPECT_EQ(log.Count("GameOver"), 1) << "the countdown ends with the result panel once more";
    EXPECT_TRUE(hud.endgamePanel.Get()->activeSelf());
    EXPECT_EQ(hud.txtNameSong.Get()->text, name);
    EXPECT_EQ(hud.txtScore.Get()->text, score);
}

// Pointer events at set moments of real time, stamped as a platform would, whatever the frame rate.
class TimedPointer final : public engine::InputSource {
public:
    struct Change {
        double at;
        engine::PointerEvent::Kind kind;
        engine::Vector2 position;
    };
    // The frame length has to be that of the clock the test runs on, because Poll() uses it to
    // work out where the frame begins.
    TimedPointer(std::vector<Change> changes, double frameSeconds)
        : changes_(std::move(changes)), step_(frameSeconds) {}
    // A change to come, at real time `at`.
    void Add(Change change) { changes_.push_back(change); }
    void Poll(std::int64_t /*frame*/, engine::InputFrame& out) override {
        // Down, up and the event list hold for one frame and are cleared. The position and the
        // held state are left alone, so a finger resting on the screen stays down between changes.
        out.pointerDown = false;
        out.pointerUp = false;
        out.pointerEventCount = 0;
        // One frame step is added to the real time to get the start of the frame being polled.
        // Changes up to that moment belong to it.
        const double frameStart = engine::Time::realtimeAsDouble() + step_;
        // Delivers what has come due, in list order and once each, even several in one frame. A
        // change waits behind those listed before it, so they have to be in order of time,
        // including those given to Add().
        for (; next_ < changes_.size() && changes_[next_].at <= frameStart; ++next_) {
            const Change& c = changes_[next_];
            out.pointerPosition = c.position;
            if (c.kind == engine::PointerEvent::Kind::Down) out.pointerDown = true;
            if (c.kind == engine::PointerEvent::Kind::Up) out.pointerUp = true;
            out.pointerHeld = c.kind != engine::PointerEvent::Kind::Up;
            // The last value is the event's age at the start of the frame. At 30 frames a second,
            // a press at 0.05 s is handed over in the frame at about 0.067 s with an age of about
            // 0.017 s, so the level can place it between frames.
            out.AddPointerEvent({c.kind, c.position, frameStart - c.at});
        }
    }

private:
    std::vector<Change> changes_;
    std::size_t next_ = 0;
    double step_;
};

// The same run on displays of 30 and 144 frames a second.
class LevelAtFrameRate : public LevelScene, public ::testing::WithParamInterface<int> {
protected:
    // The base sets up the world with its own clock, so the clock for the tested rate has to
    // replace it afterwards.
    void SetUp() override {
        LevelScene::SetUp();
        engine::FrameLoop::SetClock(std::make_unique<engine::FixedStepClock>(1.0 / GetParam()));
    }
    void RunUntil(double runClock) {
        while (Runner().currentTime < runClock) {
            // Read before the tick, because a landing starts the next hop and the planned landing
            // time of the old one would be lost.
            const int landings = Runner().countLandings;
            const double landingAt = Runner().Hop().landing;
            const float before = Runner().currentTime;
            engine::FrameLoop::Tick();
            // New beats keep bringing stars as the runner moves on, so the clearing is repeated
            // each frame once a test has named the stars to keep.
            if (!keepStars_.empty()) ClearStarsBut(keepStars_);
            if (Runner().countLandings > landings) {
                // The planned time of the hop is kept, not the time of the frame that noticed it.
                // The planned times can be compared across frame rates, while frame times differ
                // by up to one step.
                landings_.push_back(static_cast<float>(landingAt));
                // The frame that landed has reached the landing; the one before had not.
                EXPECT_GE(Runner().currentTime + 1e-6, landingAt) << "landed a frame early";
                // Together with the check above this pins the landing to one frame: the first
                // whose clock has reached the planned time.
                EXPECT_LT(before, landingAt) << "landed a frame late";
            }
        }
    }
    // The lateral position of the pointer at window x.
    [[nodiscard]] static float PointerAt(float lateral) {
        // Turns a lateral place into a window x for a drag begun at x 540 with the runner in the
        // middle. With 2 units to the 1080 pixel width, 0.3 units are 162 pixels, which gives 702.
        return 540 + lateral / (Runner().speedMoveForward > 0 ? Runner().speedSwipeMove * Runner().swipeScale : 1);
    }
    // Takes the map's own stars off the road as they come, so only a test's stars are met.
    static void ClearStarsBut(const std::vector<const engine::GameObject*>& keep) {
        for (const auto& handle : PoolerManager::Instance().listStarPooler) {
            engine::GameObject* star = handle.Get();
            // Empty handles are skipped, and stars that the test did not name are switched off and
            // go back to their pool.
            if (star != nullptr && std::find(keep.begin(), keep.end(), star) == keep.end()) star->SetActive(false);
        }
    }
    std::vector<float> landings_;
    std::vector<const engine::GameObject*> keepStars_;
};

TEST_P(LevelAtFrameRate, HopsLandOnTheSameTimesAndAStarIsJudgedAtItsBeat) {
    Load("1#2.5#4#5.5");
    // Pixels for one unit of sideways movement, the inverse of the steering scale. The finger goes
    // down at 540 and then moves to the places for 0.3 and 0.6.
    const float pixelsPerUnit = 1 / (Runner().speedSwipeMove * Runner().swipeScale);
    using Kind = engine::PointerEvent::Kind;
    TimedPointer finger({{0.05, Kind::Down, {540, 500}},
                         {0.60, Kind::Move, {540 + 0.3F * pixelsPerUnit, 500}},
                         {1.13, Kind::Move, {540 + 0.6F * pixelsPerUnit, 500}}},
                        1.0 / GetParam());
    engine::Input::SetSource(&finger);
    RunUntil(1.15);
    ASSERT_TRUE(GameManager::Instance().isStartGame);
    EXPECT_NEAR(Runner().transform().position().x, 0.6F, 1e-3) << "the finger has moved on since the beat";
    // Beat 1.0's star, noticed late: at its beat the runner was at 0.3, as far from the centre as the star.
    const int perfect = Runner().countPerfect;
    const float speed = Runner().speedMoveForward;
    // The contact is reported after the beat. Judged by where the runner is now, 0.6 against the
    // star's 0.3 would be a Good, so a Perfect shows that the position at the beat was looked up.
    Runner().OnItemContact(Item("Star", TypeMapObjectItem::Star, {-0.3F, 1.5F, 1.0F * speed}));
    EXPECT_EQ(Runner().countPerfect, perfect + 1);
    RunUntil(6.5);
    EXPECT_EQ(landings_.size(), 4U);
    // Each landing mirrors the take-off around the beat: 0 around 1 gives 2, 2 around 2.5 gives 3,
    // 3 around 4 gives 5 and 5 around 5.5 gives 6.
    const std::vector<float> expected{2.0F, 3.0F, 5.0F, 6.0F};
    // The loop goes no further than the shorter list, so a missing landing is reported by the
    // count above and does not read past the end.
    for (std::size_t i = 0; i < std::min(landings_.size(), expected.size()); ++i) {
        EXPECT_NEAR(landings_[i], expected[i], 1e-4) << "landing " << i;
    }
}

TEST_P(LevelAtFrameRate, AStarMetBeforeItsBeatIsJudgedWhereTheFingerHasTheRunnerAtTheBeat) {
    Load("1#2.5#4#5.5");
    using Kind = engine::PointerEvent::Kind;
    TimedPointer finger({{0.05, Kind::Down, {540, 500}}}, 1.0 / GetParam());
    engine::Input::SetSource(&finger);
    RunUntil(2.3);
    // Real time runs ahead of the run clock by the frames before the first hop.
    const double real = engine::Time::realtimeAsDouble() - Runner().currentTime;
    const float speed = Runner().speedMoveForward;
    // Both moves come 0.05 s before a beat and after the contact the test reports, so the runner's
    // place at the contact differs from its place at the beat.
    finger.Add({real + 2.46, Kind::Move, {PointerAt(0.3F), 500}});
    finger.Add({real + 3.96, Kind::Move, {PointerAt(0.6F), 500}});
    // Off the frames' times at every rate, so that one frame clearly holds each beat.
    constexpr float kFirstBeat = 2.51F;
    constexpr float kSecondBeat = 4.01F;
    // A star's beat follows from its depth: the beat's time multiplied by the forward speed gives
    // the place where the runner is at that moment.
    engine::GameObject& first = Item("Star", TypeMapObjectItem::Star, {-0.3F, 1.5F, kFirstBeat * speed});
    engine::GameObject& second = Item("Star", TypeMapObjectItem::Star, {0.3F, 1.5F, kSecondBeat * speed});
    // From here on RunUntil() takes the map's own stars away. One of them met by chance would
    // raise the counts that tell when a judgement was made.
    keepStars_ = {&first, &second};
    // The frame that judges: its time and the count it left.
    const auto judged = [this] {
        const int before = Runner().countPerfect + Runner().countGood;
        while (Runner().countPerfect + Runner().countGood == before && Runner().currentTime < 6) {
            // A goal just beyond the current time runs a single frame, so the loop stops on the
            // very frame that judged. The limit of 6 s ends it if no judgement comes.
            RunUntil(Runner().currentTime + 1e-4);
        }
        return static_cast<double>(Runner().currentTime);
    };

    RunUntil(2.40);  // more than a frame before the beat, even at 30 a second
    const int perfect = Runner().countPerfect;
    const int good = Runner().countGood;
    // Reported about 0.11 s ahead of the beat, more than one frame at 30 a second. The star has to
    // stay on the road and its beat be remembered as the time of the judgement.
    Runner().OnItemContact(first);
    EXPECT_TRUE(first.activeSelf()) << "met ahead of its beat, not decided yet";
    EXPECT_NEAR(Runner().PendingJudgementAt(), kFirstBeat, 1e-4);
    double at = judged();
    EXPECT_LE(at, kFirstBeat + 1e-6) << "judged on the frame that holds the beat, not later";
    // The two checks enclose the beat: the judging frame begins no later than the beat, and the
    // next frame would begin after it. The allowed span is one frame step, so it shrinks as the
    // rate goes up.
    EXPECT_GT(at + 1.0 / GetParam(), kFirstBeat) << "nor on a frame before it";
    EXPECT_FALSE(first.activeSelf());
    EXPECT_EQ(Runner().countPerfect, perfect + 1) << "the finger had the runner as far out as the star at the beat";

    RunUntil(3.90);
    // Makes sure that the finger's first move has taken effect, because the second star is placed
    // at 0.3 to be level with the runner at the contact.
    ASSERT_NEAR(Runner().transform().position().x, 0.3F, 1e-3);
    Runner().OnItemContact(second);
    at = judged();
    EXPECT_LE(at, kSecondBeat + 1e-6);
    EXPECT_GT(at + 1.0 / GetParam(), kSecondBeat);
    // At the contact 0.3 against 0.3 would have been a Perfect. By the beat the finger has moved
    // the runner to 0.6, which makes it a Good, so the judgement cannot have used the place of the
    // contact.
    EXPECT_EQ(Runner().countGood, good + 1) << "level with the star at the contact, moved off before the beat";
    EXPECT_EQ(Runner().countPerfect, perfect + 1);
}

// The frame steps are about 33, 17 and 7 milliseconds. The expected landings and judgements are
// the same numbers for all three, so the rate must not influence them.
INSTANTIATE_TEST_SUITE_P(Displays, LevelAtFrameRate, ::testing::Values(30, 60, 144));

}  // namespace starhop
