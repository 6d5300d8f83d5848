/*
 * Builds the level scene from the game's content and wires its parts together. BuildLevelScene
 * works in order of need: templates and dressing, pools, camera, road, runner, HUD, beat map,
 * music and finally the game manager, with later parts taking handles to earlier ones. The game
 * manager reaches the HUD only through callbacks set by ConnectHud, which do nothing once the
 * canvas is gone. The look is optional: without it there is no dressing, and the runner's model,
 * the sign's board and the light are left out. Two hooks let a caller act before and after the
 * build.
 */
#include "game/level_scene.h"

#include "ads/ad_requests.h"
#include "ads/ads_setting_manager.h"
#include "engine/audio_source.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/ui_button.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"
#include "game/level_dressing.h"
#include "game/level_hud.h"
#include "game/level_models.h"
#include "game/level_templates.h"
#include "game/milestone_sign_look.h"
#include "game/occluder_fade.h"
#include "game/run_end_ad_offer.h"
#include "game/scene_nodes.h"
#include "game/squash_stretch.h"
#include "game/volume_sliders_scene.h"
#include "level/box_check_behide_player.h"
#include "level/camera_controller.h"
#include "level/curved_world_controller.h"
#include "level/game_manager.h"
#include "level/map_controller.h"
#include "level/map_item_kinds.h"
#include "level/music_manager.h"
#include "level/player_controller.h"
#include "level/pooler_manager.h"
#include "level/scroll_road_controller.h"
#include "level/sprite_renderer.h"
#include "progress/comfort_settings.h"
#include "progress/looks.h"
#include "screens/canvas_controller.h"
#include "screens/difficulty_choice.h"
#include "screens/hide_while_shown.h"
#include "screens/pause_controller.h"
#include "screens/player_progress_controller.h"
#include "screens/revive_countdown.h"
#include "screens/song_slots.h"

namespace starhop {

namespace {
// Owns what the level's objects copy from and dress with, for as long as the scene lives.
class LevelAssets final : public engine::Component {
public:
    std::unique_ptr<LevelTemplates> templates;
    // Null when the content has no look.
    std::unique_ptr<LevelDressing> dressing;
};

// The level's calls to its screen, answered by the HUD while it lives.
void ConnectHud(GameManager& game, CanvasController& canvas) {
    // Captured by value in the callbacks below, so they stay callable after the canvas is
    // destroyed and simply find nothing.
    const engine::Handle<CanvasController> hud(&canvas);
    // Wraps a call so that it runs only while the canvas lives. Arguments are taken by value. The
    // wrapper returns nothing, which is why startPanelShown and effectHeight, which must answer,
    // do their own check and fall back to false and 0.
    const auto on = [hud](auto call) {
        return [hud, call](auto... args) {
            if (CanvasController* live = hud.Get()) call(*live, args...);
        };
    };
    game.hud.showLevelError = on([](CanvasController& c, const std::string& reason) { c.ShowLevelError(reason); });
    game.hud.startPanelShown = [hud] {
        const CanvasController* live = hud.Get();
        const engine::GameObject* panel = live != nullptr ? live->startPanel.Get() : nullptr;
        // Tests the whole chain of parents: a panel that is switched on under a hidden parent does
        // not count as shown.
        return panel != nullptr && panel->activeInHierarchy();
    };
    game.hud.hideStartPanel = on([](CanvasController& c) { c.HideStartPanel(); });
    game.hud.showScore = on([](CanvasController& c, int score) { c.SetScoreText(score); });
    game.hud.showContinueOffer = on([](CanvasController& c) { c.ShowReviveGamePanel(); });
    game.hud.showResult = on([](CanvasController& c) { c.ShowEndgamePanel(); });
    // Goes to a static function and needs no canvas, so it is not wrapped.
    game.hud.noteDeath = [](int songIndex, int starsMet) { SteerHint::NoteDeath(songIndex, starsMet); };
    game.hud.effectHeight = [hud] {
        const CanvasController* live = hud.Get();
        return live != nullptr ? live->posProgress.y : 0.0F;
    };
}

// The template a map item's copies are made from, by how the item behaves.
engine::Prefab ItemTemplate(const LevelTemplates& templates, MapItemBehaviour behaviour, const std::string& name) {
    // Flycams and cars have a template per name; stars and obstacle pieces ignore the name. The
    // return after the switch covers a value outside the listed cases.
    switch (behaviour) {
        case MapItemBehaviour::Star: return templates.Star();
        case MapItemBehaviour::Flycam: return templates.Flycam(name);
        case MapItemBehaviour::Car: return templates.Car(name);
        case MapItemBehaviour::ObstaclePiece: return templates.Obstacles();
    }
    return templates.Obstacles();
}

// The milestone sign: a board with seven-segment digits the sign's picture name switches on.
void DressMilestoneSign(LevelDressing& dressing, SpriteRenderer& sign) {
    engine::GameObject& board = engine::GameObject::Create("Board", &sign.transform());
    dressing.Dress(board, LevelModels::Get().milestoneBoard);
    auto& look = board.AddComponent<MilestoneSignLook>();
    look.sign = engine::Handle<SpriteRenderer>(&sign);
    const auto& digits = LevelModels::Get().digits;
    // Both places hold the ten digits stacked at one position and switched off, named Tens0 to
    // Tens9 and Ones0 to Ones9. Showing 75 therefore means switching on Tens7 and Ones5, with no
    // mesh built during the run.
    for (int place = 0; place < 2; ++place) {
        for (int d = 0; d < 10; ++d) {
            engine::GameObject& digit =
                engine::GameObject::Create((place == 0 ? "Tens" : "Ones") + std::to_string(d), &board.transform());
            digit.transform().SetLocalPosition({place == 0 ? -0.36F : -0.08F, 0, 0});
            dressing.Dress(digit, digits[static_cast<std::size_t>(d)]);
            digit.SetActive(false);
        }
    }
    engine::GameObject& percent = engine::GameObject::Create("Percent", &board.transform());
    percent.transform().SetLocalPosition({0.3F, 0, 0});
    dressing.Dress(percent, LevelModels::Get().percentSign);
    // Comes last because the fade covers just the renderers that exist at this moment. The hidden
    // digits are included, so they fade too once they are switched on.
    dressing.AddOccluderFade(board);
}

// Sets the active state before returning, so components the caller adds to an inactive child join
// an object that is already switched off.
engine::GameObject& Child(const char* name, engine::GameObject& parent, bool active = true) {
    engine::GameObject& child = engine::GameObject::Create(name, &parent.transform());
    child.SetActive(active);
    return child;
}

// A HUD widget: its own object with a layout rectangle and the widget.
template <class T>
T& Widget(const char* name, engine::GameObject& parent) {
    return UiNode(name, parent).AddComponent<T>();
}

// A label with its text; the layout places and styles it.
engine::Text& Caption(const char* name, engine::GameObject& parent, const char* text) {
    auto& label = Widget<engine::Text>(name, parent);
    label.text = text;
    return label;
}

// A button with its caption on a child.
engine::Button& CaptionedButton(const char* name, engine::GameObject& parent, const char* caption) {
    auto& button = Widget<engine::Button>(name, parent);
    button.gameObject().AddComponent<engine::Image>();
    // The child's name matters: the difficulty button's text is later found under "Caption".
    Caption("Caption", button.gameObject(), caption);
    return button;
}

// The pause panel over the whole screen and the count-in shown after Resume.
void BuildPausePanel(engine::GameObject& canvasObject) {
    // The controller sits on the canvas and not on the panel, because the panel is switched off
    // until the game is paused.
    auto& pause = canvasObject.AddComponent<PauseController>();
    engine::GameObject& panel = UiNode("PausePanel", canvasObject);
    panel.AddComponent<engine::Image>();
    panel.SetActive(false);
    pause.pausePanel = engine::Handle<engine::GameObject>(&panel);
    Caption("TxtPaused", panel, "Paused");
    pause.volumes = HandleOf(BuildVolumeSliders(panel));
    pause.resumeButton = HandleOf(CaptionedButton("PauseResumeButton", panel, "Resume"));
    pause.homeButton = HandleOf(CaptionedButton("PauseHomeButton", panel, "Home"));
    // A child of the canvas, not of the pause panel, so it can be visible while that panel is
    // hidden.
    auto& countIn = Widget<engine::Text>("TxtCountIn", canvasObject);
    countIn.gameObject().SetActive(false);
    pause.txtCountIn = HandleOf(countIn);
}
// The world the level shows: the one the player picked, else the one the song suggests. Only the
// look changes; the spawn variant stays the tuning's, so a world never changes a run.
std::string LevelWorld(const GameContent& content) {
    // The tests run left to right: the catalogue is known to exist before its size is read, and a
    // negative selection is refused before the cast. With no song selected or no economy, the
    // tuning's theme is used.
    const int selected = PlayerProgressController::MusicPlay();
    if (!content.economy || !content.look || !content.catalogue || selected < 0 ||
        static_cast<std::size_t>(selected) >= content.catalogue->songs.size())
        return content.tuning.theme;
    const Song& song = content.catalogue->songs[static_cast<std::size_t>(selected)];
    const std::string world = Looks::WorldFor(*content.economy, song.bpm, song.mood);
    // A world the look does not describe falls back to the tuning's theme. Passing its name on
    // would make LevelLook::Theme return bare default colours.
    return content.look->themes.count(world) > 0 ? world : content.tuning.theme;
}

std::string LevelSkin(const GameContent& content) {
    return content.economy ? Looks::WornSkin(*content.economy) : std::string();
}

}  // namespace

namespace {
// One set of hooks for the whole program, created on first use.
LevelBuildHooks& Hooks() {
    static LevelBuildHooks hooks;
    return hooks;
}
}  // namespace

// Replaces both hooks at once; one that is left empty is skipped during the build.
void SetLevelBuildHooks(LevelBuildHooks hooks) { Hooks() = std::move(hooks); }

// The look inside `content` is kept by reference in the dressing, so it has to live as long as the
// scene, not just for this call.
void BuildLevelScene(const GameContent& content) {
    if (Hooks().before) Hooks().before();
    const LevelTuning& tuning = content.tuning;
    // The spawn variant, taken from the tuning alone: any name other than "Theme2" counts as
    // Theme1. The world from LevelWorld goes to the dressing and never reaches this value.
    const Theme theme = tuning.theme == "Theme2" ? Theme::Theme2 : Theme::Theme1;

    // Lives until the function returns, so it covers the objects created below and the after hook,
    // but not the before hook.
    engine::World::BuildScope scope;

    // The templates and the dressing belong to the scene: the pools and the effects copy them for
    // the whole level, and they go with the scene's objects when it unloads.
    auto& assets = engine::GameObject::Create("LevelAssets").AddComponent<LevelAssets>();
    assets.templates = std::make_unique<LevelTemplates>(tuning);
    assets.dressing = content.look
                          ? std::make_unique<LevelDressing>(*content.look, LevelWorld(content), LevelSkin(content),
                                                            ComfortSettings::ReducedMotion())
                          : nullptr;
    // Set before the first template is requested below. The pointer is null without a look.
    assets.templates->SetDressing(assets.dressing.get());
    LevelTemplates* const templates = assets.templates.get();
    LevelDressing* const dressing = assets.dressing.get();

    // Pools first: the map takes its marker from them in its start step.
    engine::GameObject& poolHolder = engine::GameObject::Create("PoolerManager");
    auto& pools = poolHolder.AddComponent<PoolerManager>();
    // An item the tuning does not list gets a count of 0.
    const auto itemCount = [&](const std::string& name) {
        const auto found = tuning.pools.items.find(name);
        return found != tuning.pools.items.end() ? found->second : 0;
    };
    // Items of the other theme are still registered, but with no copies: a count of 5 for a Theme2
    // car stays 5 in a Theme2 level and becomes 0 in a Theme1 level.
    const auto addItem = [&](const std::string& name, TypeMapObjectItem kind, Theme itemTheme, engine::Prefab prefab) {
        pools.allMapObjectItems.push_back(
            {name, kind, itemTheme, itemTheme == theme ? itemCount(name) : 0, std::move(prefab), {}});
    };
    for (const MapItemKind& kind : MapItemKinds()) {
        const std::string name(kind.name);
        addItem(name, kind.type, kind.theme, ItemTemplate(*templates, kind.behaviour, name));
    }
    // The tuning gives a time in seconds per effect name; an effect with no count of its own gets
    // 2 copies.
    for (const auto& [name, seconds] : tuning.pools.effects) {
        const auto count = tuning.pools.effectCounts.find(name);
        pools.allEffectItems.push_back(
            {name, count != tuning.pools.effectCounts.end() ? count->second : 2, templates->Effect(name, seconds), {}});
    }
    // Called once both lists are complete, with the spawn variant the counts above were chosen
    // for.
    pools.StartPooler(theme);

    // Camera.
    engine::GameObject& cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.transform().SetPosition(tuning.camera.position.v());
    cameraObject.transform().SetEulerAngles(tuning.camera.rotation.v());
    cameraObject.AddComponent<engine::Camera>();
    auto& camera = cameraObject.AddComponent<CameraController>();
    camera.isFollow = true;
    camera.duration = tuning.camera.duration;
    camera.maxStrength = tuning.camera.maxStrength;
    camera.remainingShakeTime = tuning.camera.remainingShakeTime;

    // Road and side traffic.
    engine::GameObject& roadObject = engine::GameObject::Create("Road");
    auto& road = roadObject.AddComponent<ScrollRoadController>();
    road.countSpawnRoad = tuning.road.countSpawnRoad;
    road.startPosZSpawnRoad = tuning.road.startPosZSpawnRoad;
    road.maxLenghtRoad = tuning.road.maxLenghtRoad;
    road.sprBG = tuning.road.sprBG;
    // The road templates keep the order of the tuning's list.
    for (const std::string& look : tuning.road.looks) road.roadTemplates.push_back(templates->RoadSegment(look));
    road.bg = HandleOf(engine::GameObject::Create("Background").AddComponent<SpriteRenderer>());
    road.mainCamera = engine::Handle<engine::Camera>(cameraObject.GetComponent<engine::Camera>());

    // Runner.
    engine::GameObject& runnerObject = engine::GameObject::Create("Player");
    auto& runnerBody = runnerObject.AddComponent<engine::Rigidbody>();
    // Kinematic and without gravity: the runner is moved by code and not by the physics step.
    runnerBody.isKinematic = true;
    runnerBody.useGravity = false;
    engine::GameObject& body = Child("Body", runnerObject);
    auto& bodyBox = body.AddComponent<engine::BoxCollider>();
    bodyBox.center = tuning.runner.body.center.v();
    bodyBox.size = tuning.runner.body.size.v();
    bodyBox.SetEnabled(false);
    // The occluder fade gets the runner's own box to watch, although the box is still disabled
    // here.
    OccluderFade::Watch(HandleOf(bodyBox));
    body.AddComponent<engine::Animator>(templates->BodyController());
    engine::GameObject& shadow = Child("Shadow", runnerObject);
    if (dressing) {
        // The model hangs below the body and so follows its animation, while the squash component
        // sits on an object of its own, apart from the body's animator and collider.
        engine::GameObject& model = Child("Model", body);
        model.AddComponent<SquashStretch>();
        dressing->Dress(model, LevelModels::Get().runner);
        // The runner scales the shadow in its own x and y: turned so that they lie on the road.
        shadow.transform().SetLocalEulerAngles({90, 0, 0});
        // The disc has a radius of 6, so a scale of 0.05 makes a shadow of radius 0.3.
        shadow.transform().SetLocalScale({0.05F, 0.05F, 1});
        dressing->Dress(shadow, LevelModels::Get().shadow);
    }
    engine::GameObject& helix = Child("Helix", runnerObject);
    auto& helixAnimator = helix.AddComponent<engine::Animator>(templates->HelixController());
    // The recycling box rides on the road box, which keeps to the runner's depth but not its
    // side steps; it has a body of its own so its contacts are not the runner's.
    engine::GameObject& roadBox = engine::GameObject::Create("RoadBox");
    engine::GameObject& behind = Child("BoxCheckBehidePlayer", roadBox);
    auto& behindBody = behind.AddComponent<engine::Rigidbody>();
    behindBody.isKinematic = true;
    behindBody.useGravity = false;
    auto& behindBox = behind.AddComponent<engine::BoxCollider>();
    behindBox.isTrigger = true;
    behindBox.center = tuning.runner.behindBox.center.v();
    behindBox.size = tuning.runner.behindBox.size.v();
    behind.AddComponent<BoxCheckBehidePlayer>();
    // Added after the body, shadow, helix and road box, whose handles it takes. The shadow object
    // exists even without a look, so that handle is valid either way; just its mesh is missing.
    auto& runner = runnerObject.AddComponent<PlayerController>();
    runner.cameraControl = HandleOf(camera);
    runner.playerChildObject = engine::Handle<engine::GameObject>(&body);
    runner.roadBoxObject = engine::Handle<engine::GameObject>(&roadBox);
    runner.shadowTransform = engine::Handle<engine::GameObject>(&shadow);
    runner.helixAnimator.push_back(HandleOf(helixAnimator));
    runner.isGodMode = tuning.runner.isGodMode;
    runner.speedSwipeMove = tuning.runner.speedSwipeMove;
    runner.swipeWidth = tuning.runner.swipeWidth;
    // Camera and runner refer to each other. The camera was built first, so this half of the link
    // has to wait until here.
    camera.playerController = HandleOf(runner);

    // HUD.
    engine::GameObject& canvasObject = engine::GameObject::Create("Canvas");
    auto& canvas = canvasObject.AddComponent<CanvasController>();
    // The continue is paid by a rewarded video when the game runs with its ads (not in bare runs).
    if (AdsSettingManager::Instance() != nullptr) {
        canvas.requestRewardedVideoForContinue = RewardedVideoThroughPacing();
        canvas.cancelRewardedVideoForContinue = [] { CancelRewardedVideo(); };
        canvas.rewardedVideoAvailable = [] { return RewardedVideoCanBeShown(); };
        // Added only together with the video callbacks above; without ads the canvas keeps its
        // default callbacks and there is no offer at the end of a run.
        auto& offer = canvasObject.AddComponent<RunEndAdOffer>();
        offer.hud = engine::Handle<CanvasController>(&canvas);
        offer.runner = HandleOf(runner);
    }
    canvas.player = HandleOf(runner);
    engine::GameObject& startPanel = Child("StartPanel", canvasObject);
    canvas.startPanel = engine::Handle<engine::GameObject>(&startPanel);
    canvas.txtSongFacts = HandleOf(Caption("TxtSongFacts", startPanel, ""));
    // The way back to the song list; Enter and Space start the run, so the keys skip it and use
    // Escape instead (the hint says so).
    canvas.startHomeButton = HandleOf(CaptionedButton("BtnStartHome", startPanel, "HOME"));
    canvas.startHomeButton.Get()->focusable = false;
    engine::Button& difficultyButton = CaptionedButton("BtnDifficulty", startPanel, "");
    difficultyButton.focusable = false;
    auto& difficulty = difficultyButton.gameObject().AddComponent<DifficultyChoice>();
    difficulty.button = HandleOf(difficultyButton);
    // Starts as an empty text that the difficulty component holds a handle to. Its key hint is
    // connected later, in StyleLevelHud.
    difficulty.caption = FindWidgetComponent<engine::Text>(difficultyButton.gameObject(), "Caption");
    engine::GameObject& levelError = UiNode("LevelErrorPanel", startPanel);
    levelError.AddComponent<engine::Image>();
    levelError.SetActive(false);
    canvas.levelErrorPanel = engine::Handle<engine::GameObject>(&levelError);
    Caption("TxtLevelErrorTitle", levelError, "This song cannot be played");
    // The canvas's array sets the number of lines. They share one name, so code reaches them
    // through the array.
    for (auto& line : canvas.txtLevelError) line = HandleOf(Caption("TxtLevelError", levelError, ""));
    canvas.levelErrorHomeButton = HandleOf(CaptionedButton("LevelErrorHomeButton", levelError, "Home"));
    engine::GameObject& gamePlay = Child("GamePlayPanel", canvasObject);
    canvas.gamePlayPanel = engine::Handle<engine::GameObject>(&gamePlay);
    canvas.scoreIcon = HandleOf(Widget<engine::Image>("ScoreIcon", gamePlay));
    canvas.scoreText = HandleOf(Widget<engine::Text>("ScoreText", gamePlay));
    // The name is part of a path: StyleLevelHud looks for "GamePlayPanel/Progress" to attach the
    // song progress bar.
    engine::GameObject& progress = Child("Progress", gamePlay);
    progress.AddComponent<engine::RectTransform>().SetAnchoredPosition(
        {tuning.progressPosition.x, tuning.progressPosition.y});
    canvas.progressObject = HandleOf(progress.AddComponent<engine::Animator>(templates->ProgressController()));
    // Created hidden, like the continue panel below; their contents are added while they are
    // switched off.
    engine::GameObject& endgame = Child("EndgamePanel", canvasObject, false);
    canvas.endgamePanel = engine::Handle<engine::GameObject>(&endgame);
    canvas.replayButton = HandleOf(Widget<engine::Button>("ReplayButton", endgame));
    canvas.homeButton = HandleOf(Widget<engine::Button>("HomeButton", endgame));
    canvas.txtNameSong = HandleOf(Widget<engine::Text>("TxtNameSong", endgame));
    canvas.txtScore = HandleOf(Widget<engine::Text>("TxtScore", endgame));
    // Has to follow the replay and home buttons, since it adds press feedback through the canvas's
    // handles to them.
    BuildResultPanel(canvas, endgame);
    engine::GameObject& continuePanel = Child("PanelContinue", canvasObject, false);
    canvas.panelContinue = engine::Handle<engine::GameObject>(&continuePanel);
    canvas.btnNothank =
        engine::Handle<engine::GameObject>(&Widget<engine::Button>("BtnNothank", continuePanel).gameObject());
    canvas.continuesButton = HandleOf(Widget<engine::Button>("ContinuesButton", continuePanel));
    // The result panel has a note of its own with the same text, built in BuildResultPanel.
    auto& noVideo = Caption("NoVideoNote", continuePanel, kNoVideoText);
    noVideo.gameObject().SetActive(false);
    canvas.noVideoNote = engine::Handle<engine::GameObject>(&noVideo.gameObject());
    // The result card hides the running game's progress bar standing over its top edge.
    endgame.AddComponent<HideWhileShown>().hidden.emplace_back(&progress);
    BuildPausePanel(canvasObject);
    auto& labelImage = Widget<engine::Image>("ImgPerfect", canvasObject);
    // Drawn with the running game, under the continue, result and pause panels and their scrims.
    labelImage.transform().SetSiblingIndex(gamePlay.transform().GetSiblingIndex() + 1);
    // Runs after the panels it searches by name have been built. It also puts the hop feedback on
    // the label, which is switched off only afterwards.
    StyleLevelHud(canvasObject, labelImage, tuning.perfect, tuning.good);
    labelImage.gameObject().SetActive(false);

    // Beat map, before the level controller whose start step builds it.
    engine::GameObject& mapObject = engine::GameObject::Create("MapController");
    auto& map = mapObject.AddComponent<MapController>();
    // The same image that carries the hop feedback, paired with the same two sprite names.
    map.imgPerfect = HandleOf(labelImage);
    map.perfect = tuning.perfect;
    map.good = tuning.good;
    map.timeCheck = tuning.timeCheck;
    map.posYSpawnStar = tuning.posYSpawnStar;
    map.posXSpawnObstacles = tuning.posXSpawnObstacles;
    map.spaceStarObstacles = tuning.spaceStarObstacles;
    map.gateFinish = templates->GateFinish();
    map.crossEndRoad = engine::Handle<engine::GameObject>(&engine::GameObject::Create("CrossEndRoad"));
    map.starFallEffect = engine::Handle<engine::GameObject>(&engine::GameObject::Create("StarFallEffect"));
    map.starFallEffect.Get()->SetActive(false);
    auto& sign = engine::GameObject::Create("DisplayPercent").AddComponent<SpriteRenderer>();
    // The map and the milestone board share this one sprite renderer: the board's digits follow
    // the sign the map controls.
    map.displayPercentObject = HandleOf(sign);
    map.percentSprite = tuning.percentSprite;
    engine::GameObject& curved = engine::GameObject::Create("CurvedWorld");
    curved.AddComponent<CurvedWorldController>();
    // Without a look, the sign gets no board and the scene no light or environment from here.
    if (dressing) {
        DressMilestoneSign(*dressing, sign);
        // Comes after the controller has been added, because the bend amounts are written only if
        // this object carries a WorldBend at the time of the call.
        dressing->BuildEnvironment(curved);
    }
    map.curvedControl = engine::Handle<engine::GameObject>(&curved);

    engine::GameObject& musicObject = engine::GameObject::Create("MusicManager");
    musicObject.AddComponent<engine::AudioSource>();
    musicObject.AddComponent<MusicManager>();

    engine::GameObject& gameObject = engine::GameObject::Create("GameManager");
    auto& game = gameObject.AddComponent<GameManager>();
    // The spawn variant again, the same value the pools were started with, and not the world
    // picked for the look.
    game.theme = theme;
    game.allSong = content.catalogue;
    game.economy = content.economy;
    game.gameSpeed = tuning.gameSpeed;
    // Needs both the game manager and the canvas, so it stands near the end.
    ConnectHud(game, canvas);
    // The hook receives a scene that is fully wired, and runs while the build scope is still open.
    if (Hooks().after) Hooks().after(game, canvas);
}

}  // namespace starhop
