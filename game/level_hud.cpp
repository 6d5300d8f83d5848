/*
 * Fills in the level's canvas in two steps. BuildResultPanel creates the song cards, the
 * completion bar, the stars and a note under the result panel and stores handles to them in the
 * canvas controller. StyleLevelHud applies the layout file, then finds nodes by path and attaches
 * the widgets that show the run's state. Because it works by name, the panels it looks for must
 * exist before it is called, and renaming a node in the scene builder or the layout silently drops
 * the widget that depended on it.
 */
#include "game/level_hud.h"

#include <string>

#include "engine/transform.h"
#include "engine/ui_button.h"
#include "engine/ui_image.h"
#include "engine/ui_layout.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"
#include "game/leaderboard_client.h"
#include "game/result_board.h"
#include "game/result_panel_look.h"
#include "game/scene_nodes.h"
#include "game/screen_layouts.h"
#include "screens/btn_click_play_sound.h"
#include "screens/difficulty_choice.h"
#include "screens/fps_display.h"
#include "screens/item_song.h"
#include "screens/load_persent.h"
#include "screens/revive_countdown.h"
#include "screens/run_figures.h"
#include "screens/screen_widgets.h"
#include "screens/song_slots.h"
#include "screens/star_fx_controller.h"

namespace starhop {

namespace {
constexpr float kStarRevealDelay = 0.3F;

// Takes a pointer because callers pass what a handle returns: a button that was not set is passed
// over instead of dereferenced.
void AddPressFeedback(const engine::Button* button) {
    if (button != nullptr) button->gameObject().AddComponent<BtnClickPlaySound>();
}

}  // namespace

void StyleLevelHud(engine::GameObject& canvasObject, engine::Image& hopLabel, const std::string& perfectSprite,
                   const std::string& goodSprite) {
    // The layout goes first, so the lookups below search the canvas as the layout leaves it.
    ApplyScreenLayout(canvasObject, "screens/level_hud.json");
    if (engine::GameObject* progress = engine::FindWidget(canvasObject, "GamePlayPanel/Progress")) {
        progress->AddComponent<SongProgressBar>().fill = FindWidgetComponent<engine::Image>(*progress, "Fill");
    }
    // The label's image and its text child are handed over together with the two sprite names.
    // BuildLevelScene gives the map controller the same two names, so both sides have to keep
    // using the same tuning values.
    auto& feedback = hopLabel.gameObject().AddComponent<HopFeedback>();
    feedback.image = engine::Handle<engine::Image>(&hopLabel);
    feedback.label = FindWidgetComponent<engine::Text>(hopLabel.gameObject(), "Label");
    feedback.perfectSprite = perfectSprite;
    feedback.goodSprite = goodSprite;
    if (engine::GameObject* timer = engine::FindWidget(canvasObject, "PanelContinue/Timer")) {
        timer->AddComponent<ReviveCountdown>().label = FindWidgetComponent<engine::Text>(*timer, "Seconds");
    }
    engine::GameObject* startPanel = engine::FindWidget(canvasObject, "StartPanel");
    // The component sits on the start panel and merely refers to the hint, so both nodes have to
    // be found.
    if (engine::GameObject* hint = engine::FindWidget(canvasObject, "StartPanel/SteerHint"); hint && startPanel) {
        startPanel->AddComponent<SteerHint>().hint = engine::Handle<engine::GameObject>(hint);
    }
    if (engine::GameObject* button = engine::FindWidget(canvasObject, "StartPanel/BtnDifficulty")) {
        // The scene builder has already put DifficultyChoice on the button; it is fetched here,
        // not added, to give it the one reference still missing, the key hint.
        if (auto* choice = button->GetComponent<DifficultyChoice>())
            choice->keyHint = FindWidgetComponent<engine::Text>(canvasObject, "StartPanel/KeyHint");
    }
    if (engine::GameObject* endgame = engine::FindWidget(canvasObject, "EndgamePanel")) {
        auto& figures = endgame->AddComponent<RunFigures>();
        figures.txtBest = FindWidgetComponent<engine::Text>(*endgame, "TxtBest");
        figures.newBest = engine::Handle<engine::GameObject>(engine::FindWidget(*endgame, "NewBest"));
        figures.txtPerfect = FindWidgetComponent<engine::Text>(*endgame, "Figures/Perfect/Value");
        figures.txtGood = FindWidgetComponent<engine::Text>(*endgame, "Figures/Good/Value");
        figures.txtCombo = FindWidgetComponent<engine::Text>(*endgame, "Figures/Combo/Value");
        figures.txtDiamonds = FindWidgetComponent<engine::Text>(*endgame, "Figures/Diamonds/Value");
        figures.txtChallenge = FindWidgetComponent<engine::Text>(*endgame, "TxtChallenge");
        // The badge and the challenge line start hidden, whatever state the layout left them in.
        // Either may be absent, hence the checks on the handles.
        if (engine::GameObject* badge = figures.newBest.Get()) badge->SetActive(false);
        if (engine::Text* challenge = figures.txtChallenge.Get()) challenge->gameObject().SetActive(false);
        auto& board = endgame->AddComponent<ResultBoard>();
        board.rankLine = FindWidgetComponent<engine::Text>(*endgame, "BoardRank");
        board.topLine = FindWidgetComponent<engine::Text>(*endgame, "BoardTop");
        board.rowCaption = engine::Handle<engine::GameObject>(engine::FindWidget(*endgame, "SuggestCaption"));
        // Taken while the scene is being built, so the number predates any result of this run.
        // Without a client the field keeps its default.
        if (const LeaderboardClient* client = LeaderboardClient::Instance())
            board.submittedBefore = client->SubmitCount();
    }
    canvasObject.AddComponent<FPSDisplay>();
}

// Expects canvas.replayButton and canvas.homeButton to be set already: press feedback is added to
// them at the end, and an unset handle would leave that button without it and without an error.
void BuildResultPanel(CanvasController& canvas, engine::GameObject& endgame) {
    const ResultPanelLook look = LoadResultPanelLook();
    canvas.spBtnPlay = look.spBtnPlay;
    canvas.spBtnRewars = look.spBtnRewars;
    canvas.spCDOpen = look.spCDOpen;
    canvas.spCDLock = look.spCDLock;
    canvas.spHeartLike = look.spHeartLike;
    canvas.spHeartNolike = look.spHeartNolike;
    // The canvas's array decides how many cards there are, named ItemNewSong0, ItemNewSong1 and so
    // on. Slot k of itemNewSong and slot k of obItemNewSong must refer to the same card, one as
    // component and one as object.
    for (std::size_t k = 0; k < canvas.itemNewSong.size(); ++k) {
        ItemSong& item = ItemSong::Create("ItemNewSong" + std::to_string(k), &endgame.transform());
        ApplyScreenLayout(item.gameObject(), "screens/song_card.json");
        canvas.itemNewSong[k] = engine::Handle<ItemSong>(&item);
        canvas.obItemNewSong[k] = engine::Handle<engine::GameObject>(&item.gameObject());
        AddPressFeedback(item.btnPlayGame.Get());
        AddPressFeedback(item.btnPlayMusic.Get());
    }

    engine::GameObject& completion = UiNode("LoadPersent", endgame);
    auto& display = completion.AddComponent<LoadPersent>();
    auto& bar = UiNode("ImgLoad", completion).AddComponent<engine::Image>();
    // The bar starts empty.
    bar.SetFillAmount(0);
    display.imgLoad = engine::Handle<engine::Image>(&bar);
    display.txtPersent = engine::Handle<engine::Text>(&UiNode("TxtPersent", completion).AddComponent<engine::Text>());
    engine::GameObject& effect = UiNode("StarEff", completion);
    // Switched off before the controller and stars are added, so they join an inactive object. The
    // completion display gets a handle to it below.
    effect.SetActive(false);
    auto& stars = effect.AddComponent<starFxController>();
    stars.delay = kStarRevealDelay;
    // The stars share the name "Star", so their index in starFX is what tells them apart.
    for (std::size_t k = 0; k < stars.starFX.size(); ++k) {
        engine::GameObject& star = UiNode("Star", effect);
        star.AddComponent<engine::Image>();
        stars.starFX[k] = engine::Handle<engine::GameObject>(&star);
    }
    display.starEff = engine::Handle<engine::GameObject>(&effect);
    display.checkPanelReplay = true;

    canvas.noVideoResultNote = HandleOf(BuildTimedNote("NoVideoNote", endgame, kNoVideoText));

    AddPressFeedback(canvas.replayButton.Get());
    AddPressFeedback(canvas.homeButton.Get());
}

}  // namespace starhop
